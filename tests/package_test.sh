#!/bin/bash
# package_test.sh BUILD_DIR SOURCE_DIR -- makes the Debian package from the
# build's install rules, unpacks it into a scratch root as `dpkg -x` does,
# and checks what a user gets from `apt install ./filecaddy_*.deb`: exactly
# the programs, the DOSBox helper, the manual pages and KONVA.DOC (no test
# or benchmark program), the package fields, manual pages that render
# without a warning and name every option the programs' --help shows, and
# each program answering --version from the scratch root.  Skips (77) when
# dpkg-deb is missing.
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
command -v dpkg-deb > /dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
packages=("$work"/out/filecaddy_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] ||
    { ls "$work/out"; echo "FAILED: no single filecaddy_*.deb"; exit 1; }
package="${packages[0]}"

field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = filecaddy ] || fail "Package is $(field Package)"
depends="$(field Depends)"
for library in libc6 libncursesw6 libdeflate0; do
    [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(field Suggests) $(field Recommends)" == *dosbox* ]] || fail "dosbox neither suggested nor recommended"

root="$work/root"
dpkg-deb -x "$package" "$root"
expected="usr/bin/blanker
usr/bin/dosexec-dosbox
usr/bin/filecaddy
usr/bin/konva
usr/share/doc/filecaddy/KONVA.DOC
usr/share/man/man1/blanker.1.gz
usr/share/man/man1/dosexec-dosbox.1.gz
usr/share/man/man1/filecaddy.1.gz
usr/share/man/man1/konva.1.gz"
found="$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
[ "$found" = "$expected" ] || fail "the package holds:
$found"

for program in blanker dosexec-dosbox filecaddy konva; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done
cmp -s "$root/usr/share/doc/filecaddy/KONVA.DOC" "$source/doc/KONVA.DOC" ||
    fail "KONVA.DOC differs from doc/KONVA.DOC"

# The programs run from the scratch root, with nothing of the build around.
for pair in filecaddy:FILECADDY konva:KONVA blanker:BLANKER; do
    program="${pair%%:*}"
    name="${pair#*:}"
    status=0
    version="$(cd "$work" && env -i PATH=/usr/bin:/bin "$root/usr/bin/$program" --version 2>&1)" ||
        status=$?
    [ "$status" -eq 0 ] && [[ "$version" == "$name "[0-9]* ]] ||
        fail "$program --version gave status $status: $version"
done

# Each page renders without a warning, and names every option that its
# program's --help shows.
for program in blanker dosexec-dosbox filecaddy konva; do
    page="$root/usr/share/man/man1/$program.1.gz"
    if command -v groff > /dev/null; then
        warnings="$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)"
        [ -z "$warnings" ] || fail "$program.1: $warnings"
    fi
    [ "$program" = dosexec-dosbox ] && continue
    text="$(zcat "$page" | sed 's/\\-/-/g')"
    options="$("$root/usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*|(^|[[:space:][])-[a-z]\b' |
               sed 's/^[[:space:][]*//' | sort -u)"
    for option in $options; do
        grep -qF -- "$option" <<< "$text" || fail "$program.1 does not name $option"
    done
done

[ "$failed" -eq 0 ] && echo "package $(basename "$package") holds what it should"
exit "$failed"
