#!/usr/bin/env bash
# Every Win32 call that creates, changes, renames or deletes a file or
# folder lives in fs/ (the link-safe layer) or win/ (the thin Windows
# layer). Fails naming each such call found anywhere else in the program's
# sources. tests/ and bench/ are left out: tests plant their fixtures and
# the benchmark times raw Win32 loops against the program's own.
set -euo pipefail
root=${1:?usage: file_calls_in_fs_test.sh SOURCE_ROOT}
cd "$root"

calls='CreateFile(2|A|W|TransactedA|TransactedW)?|DeleteFile(A|W|TransactedA|TransactedW)?'
calls+='|MoveFile(A|W|ExA|ExW|WithProgressA|WithProgressW|TransactedA|TransactedW)?'
calls+='|RemoveDirectory(A|W|TransactedA|TransactedW)?|CreateDirectory(A|W|ExA|ExW|TransactedA|TransactedW)?'
calls+='|SetFileInformationByHandle|CopyFile(A|W|2|ExA|ExW|TransactedA|TransactedW)?|ReplaceFile(A|W)?'
calls+='|NtCreateFile|NtSetInformationFile'
pattern="(^|[^A-Za-z0-9_])($calls)[[:space:]]*\\("

# The pattern must still see the calls where they belong.
if ! grep -qE "$pattern" fs/held_folder.cpp; then
  echo "the pattern no longer finds the calls in fs/held_folder.cpp" >&2
  exit 1
fi

folders=()
for dir in */; do
  dir=${dir%/}
  case "$dir" in fs | win | tests | bench) continue ;; esac
  [ -f "$dir/CMakeCache.txt" ] && continue  # a build tree
  folders+=("$dir")
done

if found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}"); then
  echo "file-changing calls outside fs/ and win/:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no file-changing call outside fs/ and win/ (${folders[*]} searched)"
