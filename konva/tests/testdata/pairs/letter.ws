.op
††Dear Sir, we ç
thank you.
	End  now
