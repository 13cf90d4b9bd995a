# bash completion for tarnwick
#
# Offers the switches after a '-', and otherwise file names: packet files
# (*.pkt, *.PKT) and directories first, then every other file, so that a
# packet is one Tab away and nothing else is out of reach.

_tarnwick() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-t -t-' -- "$cur")
    return 0
  fi
  # The folders come from compgen itself, which expands a leading ~ as the
  # names are matched: a test of the name as written would not.
  local packets=() folders=() others=() name
  local -A folder=()
  while IFS= read -r name; do
    folder[$name]=1
  done < <(compgen -d -- "$cur")
  while IFS= read -r name; do
    if [[ -n ${folder[$name]+set} ]]; then
      folders+=("$name")
    elif [[ $name == *.pkt || $name == *.PKT ]]; then
      packets+=("$name")
    else
      others+=("$name")
    fi
  done < <(compgen -f -- "$cur" | LC_ALL=C sort)
  COMPREPLY=("${packets[@]}" "${folders[@]}" "${others[@]}")
  # Names are files: quote them and mark folders; keep the order above.
  compopt -o filenames 2>/dev/null
  compopt -o nosort 2>/dev/null
  return 0
}

complete -F _tarnwick tarnwick
