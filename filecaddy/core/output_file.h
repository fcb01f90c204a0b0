// output_file.h -- the output file of a command (a copy, a squeezed or an
// unsqueezed file), made so that a failure never costs the file it was to
// replace.
#pragma once

namespace filecaddy {

// An output being written.  `replacing`: the path named an existing file,
// whose new text goes into a new file beside it until finish_output puts
// that in its place (the old file keeps its host name, links and mode).
struct OutputFile {
    int handle = 0;
    bool replacing = false;
};

// Opens `path` for a command's output, marked unfinished (dos::abandon, or
// the end of the program, deletes what was written).  An existing file is
// replaced only by finish_output; a path that names no file (or a device) is
// created as dos::create makes it.  The handle, or the negative DOS error:
// an existing file that may not be replaced (read-only, a link that leads
// out of the drive) gives -5.
int open_output(const char* path, OutputFile& output);

// The output is whole: a new file is closed, a replacing one takes the old
// file's place.  0, or the negative DOS error when it could not (the new
// text is then gone and the old file as it was).
int finish_output(OutputFile& output);

// The output was cut short: what was written goes, and a file that was to
// be replaced stays as it was.
void drop_output(OutputFile& output);

}  // namespace filecaddy
