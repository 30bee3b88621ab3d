#!/usr/bin/env bash
# Checks crispenctl's manual page and completions against its description
# and its --help: every option of every command (and every command) of
# src/cli/commands.txt is in the manual page, in both completions and in that
# command's --help, and --help names no option the description lacks. The
# bash completion registers itself, the page renders, the zsh file parses.
#
#   bash scripts/check_crispenctl_docs.sh CRISPENCTL DOCS_DIR COMMANDS_TXT
set -euo pipefail
crispenctl=$1 docs=$2 description=$3
man_page=$docs/crispenctl.1 bash_file=$docs/crispenctl.bash zsh_file=$docs/_crispenctl
failures=0
fail() { echo "check_crispenctl_docs: $*" >&2; failures=$((failures + 1)); }

for f in "$man_page" "$bash_file" "$zsh_file"; do [[ -s $f ]] || fail "$f is missing or empty"; done
((failures == 0)) || exit 1

# The manual page as text, options with plain hyphens.
man_text=$(sed 's/\\-/-/g' "$man_page")

declare -A described
while IFS= read -r line; do
  [[ $line == \#* || -z $line ]] && continue
  kind=${line%% | *}
  rest=${line#* | }
  case $kind in
    command)
      name=${rest%% | *}
      grep -q "^\.B $name\$" <<<"$man_text" || fail "command $name is not in the manual page"
      grep -q "'$name:" "$zsh_file" || fail "command $name is not in the zsh completion"
      grep -q "compgen -W '[^']*\\b$name\\b" "$bash_file" || fail "command $name is not in the bash completion"
      "$crispenctl" --lang en --help | grep -qE "^  $name( |$)" || fail "command $name is not in crispenctl --help"
      ;;
    option)
      command=${rest%% | *}
      rest=${rest#* | }
      option=${rest%% | *}
      described["$command $option"]=1
      grep -qF -- "$option" <<<"$man_text" || fail "$option is not in the manual page"
      if [[ $command == '*' ]]; then
        help=$("$crispenctl" --lang en --help)
        bash_line=$(grep -F "'') COMPREPLY" "$bash_file")
        zsh_ok=$(grep -cF -- "'$option[" "$zsh_file" || true)
      else
        help=$("$crispenctl" --lang en "$command" --help)
        bash_line=$(grep -F "    $command) COMPREPLY" "$bash_file")
        zsh_ok=$(sed -n "/^        $command) _arguments/,/;;\$/p" "$zsh_file" | grep -cF -- "$option[" || true)
      fi
      grep -qE -- "(^|[ [])$option([ =]|\$)" <<<"$help" || fail "$option of $command is not in its --help"
      grep -qE -- "[ ']$option( |')" <<<"$bash_line" || fail "$option of $command is not in the bash completion"
      ((zsh_ok > 0)) || fail "$option of $command is not in the zsh completion"
      ;;
  esac
done <"$description"

# No option in a command's --help that the description lacks.
for command in $(sed -n 's/^command | \([a-z]*\) | .*/\1/p' "$description"); do
  for option in $("$crispenctl" --lang en "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [[ -n ${described["$command $option"]:-} || -n ${described["* $option"]:-} ]] ||
      fail "$option of $command --help is not in $description"
  done
done

bash -c "source '$bash_file' && complete -p crispenctl" >/dev/null || fail "the bash completion does not register"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$man_page" >/dev/null 2>&1 || fail "man -l cannot render $man_page"
fi
if command -v zsh >/dev/null; then zsh -n "$zsh_file" || fail "$zsh_file does not parse"; fi

((failures == 0)) && echo "crispenctl's manual page and completions agree with $description and --help."
((failures == 0))
