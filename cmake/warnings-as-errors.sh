#!/bin/sh
# Compiler launcher of the product's code when ZEDO_WARNINGS_AS_ERRORS is on: runs the compile (through
# ccache when it is given first) with the very command line of a build without the option, and fails it
# when the compiler warned, removing the object so the next build tries again. -Werror would change the
# command line that ccache hashes, so ./run.sh and ./test.sh could not share objects; a compile answered
# from the cache replays its warnings, so a warning fails the build from the cache too. The launcher after this
# one (CMakeLists.txt) runs the compiler in the C.UTF-8 locale, so its diagnostics say "warning:" in English
# whatever the caller's language.
diagnostics=$(mktemp "${TMPDIR:-/tmp}/zedo-warnings.XXXXXX") || exit 1
"$@" 2>"$diagnostics"
status=$?
cat "$diagnostics" >&2
if [ "$status" -eq 0 ] && grep -q ': warning: ' "$diagnostics"; then
  object=""
  previous=""
  for arg in "$@"; do
    [ "$previous" = "-o" ] && object=$arg
    previous=$arg
  done
  [ -n "$object" ] && rm -f "$object"
  echo "error: a compiler warning in the product's code fails the build (ZEDO_WARNINGS_AS_ERRORS=ON)" >&2
  status=1
fi
rm -f "$diagnostics"
exit "$status"
