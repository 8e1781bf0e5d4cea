# bash completion for zelkora: the options, the setting names after --set and --get (also
# as --set=NAME), the door numbers among them, and file names after --check and
# --set-from. It needs nothing beyond bash itself.
_zelkora() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev='' before=''
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  ((COMP_CWORD > 1)) && before=${COMP_WORDS[COMP_CWORD - 2]}
  COMPREPLY=()

  # bash splits words at '=': "--set=net" is "--set" "=" "net", and right after the '=' the
  # word being completed is the '=' itself. owner is the word before the '='.
  local owner=''
  if [[ $cur == '=' ]]; then
    owner=$prev
    cur=''
  elif [[ $prev == '=' ]]; then
    owner=$before
  fi

  # The names --show prints, in its order (tests/completion/check holds them to it).
  local names=(network-id role inbound outbound log-directory hub-directory)
  local door
  for ((door = 1; door <= 27; ++door)); do names+=("door.$door"); done

  local option=${owner:-$prev}
  if [[ -n $owner && $owner != --set && $owner != --get ]]; then
    return 0  # a setting's value: anything goes
  fi
  case $option in
    --set)
      mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -S = -- "$cur")
      compopt -o nospace 2>/dev/null
      ;;
    --get)
      mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$cur")
      ;;
    --check | --set-from)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
    *)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--show --check --set --get --set-from --dry-run
          --list-doors --plain --help -h --version' -- "$cur")
      fi
      ;;
  esac
  return 0
}
complete -o bashdefault -o default -F _zelkora zelkora
