#!/usr/bin/env bash
# The Windows installer and service under Wine, in a scratch prefix: builds the
# MSI from the Windows build (scripts/package-windows --no-build), installs it
# silently, checks the installed folder against what the build installs, runs
# the installed client's self-check (and the tray's smoke test when the tray
# is built), runs the client as a service against the platform simulator
# (default and configured data folder; a start with an incomplete
# configuration), then uninstalls: the programs, the menu entry, the logon
# start and the service go, the configuration in the data folders stays.
# Usage: check_installer.sh <source dir> <Windows build dir>
# Run by scripts/test-windows, which provides the SQL Server stand-in
# (ODBCSYSINI, SQLSERVER_STANDIN_DATA, BRIDGE_WINDOWS_SAGE_DATABASE) and the
# Linux platform simulator (BRIDGE_PLATFORM_SIM).
set -euo pipefail
source_dir="$1"
build="$2"
wine_dir=/usr/lib/wine
: "${BRIDGE_WINDOWS_SAGE_DATABASE:?lancez ce test par scripts/test-windows}"
sim="${BRIDGE_PLATFORM_SIM:?lancez ce test par scripts/test-windows}"

work="$(mktemp -d -t telvara-installer.XXXXXX)"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompt, and no menu entries written on the host.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
sim_pids=()
cleanup() {
  for pid in "${sim_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_dir/wineserver" -k 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
# KEEP_WORK=1 keeps the scratch folder (prefix, logs) for a look after a failure.
trap cleanup EXIT

fail() {
  echo "ÉCHEC: $*" >&2
  exit 1
}
wine() { "$wine_dir/wine64" "$@"; }
# Output of a Windows console program, without its carriage returns.
run() { wine "$@" 2>&1 | tr -d '\r'; }
expect_in() {  # <file> <text>
  grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "« $2 » absent de $(basename "$1")"; }
}

msi="$("$source_dir/scripts/package-windows" --no-build | tail -n 1)"
[ -f "$msi" ] || fail "MSI non construit"
# What the build installs: the installer must hold exactly that.
cmake --install "$build" --prefix "$work/stage" >/dev/null
(cd "$work/stage/bin" && find . -type f | sort) >"$work/expected"
has_tray=0
[ -f "$work/stage/bin/telvara-bridge.exe" ] && has_tray=1

wine wineboot --init >/dev/null 2>&1 || true
# A new prefix is left with two service managers, each with its own list of
# services: restart with one. The server is kept up between the commands,
# else it ends with the last program and takes the running service with it.
"$wine_dir/wineserver" -k
"$wine_dir/wineserver" -p
wine wineboot >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
installed="$drive/Program Files/Telvara Bridge"
client='C:\Program Files\Telvara Bridge\telvara-bridge-client.exe'
user_data="$drive/users/$(id -un)/AppData/Local/TelvaraBridge"
# The Start-menu entry: the machine's menu on Windows; Wine's installer puts it
# in the user's.
menu_entries() {
  find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    -path '*/Telvara Bridge/Telvara Bridge.lnk' 2>/dev/null
}
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

# --- Silent install, with the optional start at logon.
wine msiexec /i "Z:$msi" /qn ADDLOCAL=ALL || fail "installation silencieuse (code $?)"
(cd "$installed" && find . -type f | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "contenu installé"
[ -f "$installed/telvara-bridge.packaged" ] || fail "marqueur absent"
[ -f "$installed/resources/config.json" ] || fail "modèle config.json absent"
if [ "$has_tray" = 1 ]; then
  [ -n "$(menu_entries)" ] || fail "entrée du menu Démarrer absente"
  run reg query "$run_key" /v TelvaraBridge >"$work/run_key"
  expect_in "$work/run_key" 'C:\Program Files\Telvara Bridge\telvara-bridge.exe'
fi

# A simulator run in the background: <name> <script> [--wait-close-ms N];
# its port lands in $work/<name>.port.
start_sim() {
  local name="$1" script="$2"
  shift 2
  "$sim" --script "$script" --company 7 --key cle-service --port-file "$work/$name.port" \
    --timeout-ms 30000 "$@" >"$work/$name.log" 2>&1 &
  sim_pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && return; sleep 0.05; done
  fail "simulateur $name sans port"
}
wait_sim() {  # <name>: waits for the simulator to end; fails on its error
  wait "${sim_pids[-1]}" || { cat "$work/$1.log" >&2; fail "simulateur $1"; }
}
write_config() {  # <data folder> <port>
  mkdir -p "$1"
  printf '{"vps_url": "ws://127.0.0.1:%s", "company_id": "7", "api_key": "cle-service", "gates": [{"nom": "Entrée"}]}' \
    "$2" >"$1/bridge_config.json"
  printf '{"server": "localhost", "database": "%s", "db_driver": "ODBC Driver 18 for SQL Server"}' \
    "$BRIDGE_WINDOWS_SAGE_DATABASE" >"$1/config.json"
}

# --- The installed client's self-check finds the user's data folder (the
# installed copy runs packaged) and reaches the platform and the stand-in.
echo '[]' >"$work/empty.json"
start_sim check "$work/empty.json" --wait-close-ms 20000
write_config "$user_data" "$(cat "$work/check.port")"
run "$client" --check >"$work/check.out" || { cat "$work/check.out" >&2; fail "--check installé"; }
expect_in "$work/check.out" 'AppData\Local\TelvaraBridge\bridge_config.json'
expect_in "$work/check.out" "Toutes les vérifications ont réussi"
wait_sim check
if [ "$has_tray" = 1 ]; then
  run 'C:\Program Files\Telvara Bridge\telvara-bridge.exe' --smoke-test >"$work/smoke.out" ||
    { cat "$work/smoke.out" >&2; fail "--smoke-test installé"; }
  expect_in "$work/smoke.out" "BRIDGE_SMOKE:OK"
fi

# --- The service: one authenticated session served, stopped through the
# service manager with a normal close, then removed.
echo '[{"endpoint": "local/gmao/gates"}]' >"$work/gates.json"
service_session() {  # <name> <data folder (unix)> [--data-dir <windows folder>]
  local name="$1" data="$2"
  shift 2
  run "$client" --service-install "$@" >"$work/$name.install" || { cat "$work/$name.install" >&2; fail "--service-install ($name)"; }
  start_sim "$name" "$work/gates.json" --wait-close-ms 20000
  write_config "$data" "$(cat "$work/$name.port")"
  run "$client" --service-start >"$work/$name.start" ||
    { cat "$work/$name.start" "$data/logs/bridge.log" >&2; fail "--service-start ($name)"; }
  for _ in $(seq 200); do grep -q '← Réponse reçue' "$work/$name.log" && break; sleep 0.05; done
  expect_in "$work/$name.log" '"nom": "Entrée"'
  run "$client" --service-stop >"$work/$name.stop" || fail "--service-stop ($name)"
  expect_in "$work/$name.stop" "Service TelvaraBridge arrêté (code de sortie 0)."
  wait_sim "$name"
  expect_in "$work/$name.log" "[SIM] Connexion fermée par le bridge (code 1000)"
  expect_in "$data/logs/bridge.log" "[SERVICE] Arrêt demandé par le gestionnaire de services"
  expect_in "$data/logs/bridge.log" "Bridge arrêté."
  expect_in "$data/logs/bridge.log" "[SERVICE] Service arrêté (code de sortie 0)"
  run "$client" --service-remove >"$work/$name.remove" || fail "--service-remove ($name)"
  if run "$client" --service-status >"$work/$name.status"; then fail "service encore installé"; fi
  expect_in "$work/$name.status" "n'est pas installé"
}
# Default: the data folder of the service account's profile (under Wine the
# prefix's one user).
rm -rf "$user_data/logs"
service_session profile "$user_data"
expect_in "$user_data/logs/bridge.log" 'dossier de données: C:\users\'
# Configured: the folder given at install, prepared with the templates; those
# lack the key, so the first start fails and says so.
service_data="$drive/ProgramData/TelvaraBridge"
run "$client" --service-install --data-dir 'C:\ProgramData\TelvaraBridge\' >"$work/dir.install" ||
  fail "--service-install --data-dir"
expect_in "$work/dir.install" 'Dossier de données : C:\ProgramData\TelvaraBridge'
[ -f "$service_data/bridge_config.json" ] || fail "modèles absents du dossier de données"
run "$client" --service-status >"$work/dir.status"
expect_in "$work/dir.status" '--service --data-dir "C:\ProgramData\TelvaraBridge"'
if run "$client" --service-start >"$work/dir.bad"; then fail "démarrage sans clé accepté"; fi
expect_in "$work/dir.bad" "s'est arrêté pendant son démarrage (code de sortie 1)"
expect_in "$service_data/logs/bridge.log" "API Key manquante"
run "$client" --service-remove >/dev/null || fail "--service-remove"
service_session data-dir "$service_data" --data-dir 'C:\ProgramData\TelvaraBridge'

# --- An upgrade keeps an installed service (it stops it); uninstalling with
# the service running removes all of it and keeps the configuration.
run "$client" --service-install >/dev/null || fail "--service-install avant mise à jour"
run "$client" --service-start >/dev/null || fail "--service-start avant mise à jour"
upgrade="$("$source_dir/scripts/package-windows" --no-build --version 99.0.0 | tail -n 1)"
upgrade_msi="$work/$(basename "$upgrade")"
mv "$upgrade" "$upgrade_msi"
wine msiexec /i "Z:$upgrade_msi" /qn || fail "mise à jour (code $?)"
(cd "$installed" && find . -type f | sort) | diff -u "$work/expected" - || fail "contenu mis à jour"
run "$client" --service-start >"$work/upgrade.start" ||
  { cat "$work/upgrade.start" >&2; fail "service perdu par la mise à jour"; }
sum_before="$(cat "$user_data/config.json" "$service_data/config.json" | sha256sum)"
wine msiexec /x "Z:$upgrade_msi" /qn || fail "désinstallation (code $?)"
[ ! -e "$installed" ] || { find "$installed" >&2; fail "dossier du programme restant"; }
[ -z "$(menu_entries)" ] || fail "entrée du menu Démarrer restante"
if run reg query "$run_key" /v TelvaraBridge >/dev/null; then fail "démarrage à l'ouverture de session restant"; fi
if run sc query TelvaraBridge >/dev/null; then fail "service restant après désinstallation"; fi
sum_after="$(cat "$user_data/config.json" "$service_data/config.json" | sha256sum)"
[ "$sum_before" = "$sum_after" ] || fail "configuration modifiée par la désinstallation"
echo "Installateur et service vérifiés sous Wine (plateau d'icônes: $has_tray)"
