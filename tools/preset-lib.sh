# Sourced by the run scripts. configure_preset NAME [cmake options...]
# configures a preset quietly; a build folder that another generator made
# (the presets once used Makefiles) is made afresh, as CMake would refuse it.
configure_preset() {
  local preset=$1
  shift
  local cache=build/$preset/CMakeCache.txt
  if [[ -f $cache ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
    rm -rf "build/$preset"
  fi
  cmake --preset "$preset" "$@" >/dev/null
}
