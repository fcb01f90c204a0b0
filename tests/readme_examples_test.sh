#!/bin/bash
# readme_examples_test.sh PROGRAMS_DIR README -- runs every shell example of
# the README as a user on a fresh machine types it: in a new directory, with
# a new HOME and no drive settings, `./run` standing for the built programs
# (the ./test line is left out: it is what runs this).  Each example must
# end normally or at the end of its keys, write nothing on standard error
# and show none of the programs' failure messages.
set -euo pipefail
programs="$(cd "$1" && pwd)"
readme="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/here"
cat > "$work/here/run" <<EOF
#!/bin/bash
program="\$1"
shift
exec "$programs/\$program" "\$@"
EOF
chmod +x "$work/here/run"

failure_texts=("Drive Has No DISKETTE" "Abort, Retry, Fail?" "Sorry, I couldn't find"
               "Not ready" "not found" "No such file")
examples=0
failed=0
while IFS= read -r line; do
    case "$line" in ""|./test*) continue ;; esac
    examples=$((examples + 1))
    status=0
    (cd "$work/here" && env -i PATH="$PATH" HOME="$work/home" TERM=dumb \
        bash -c "$line" </dev/null >"$work/out" 2>"$work/err") || status=$?
    problem=""
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then problem="exit status $status"; fi
    if [ -s "$work/err" ]; then problem="standard error: $(head -c 300 "$work/err")"; fi
    for text in "${failure_texts[@]}"; do
        if grep -aqF "$text" "$work/out"; then problem="it shows \"$text\""; fi
    done
    if [ -n "$problem" ]; then
        echo "FAILED: $line"
        echo "    $problem"
        failed=$((failed + 1))
    else
        echo "ok: $line"
    fi
done < <(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$readme")

echo "$examples examples, $failed failed"
[ "$examples" -gt 0 ] && [ "$failed" -eq 0 ]
