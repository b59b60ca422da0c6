#!/usr/bin/env bash
# The Sage part of the demo: the bridge in primary mode against the demo Sage
# database on the SQL Server stand-in, and the local sector files.
#
#   testing/demo/sage_demo.sh <build-dir> <work-dir>
#
# <build-dir> holds the targets telvara-bridge-client, platform-sim,
# sqlserver_standin, make-sage-demo and make-local-demo; <work-dir> is a
# folder this script may fill (the caller removes it). The script registers
# the stand-in driver with unixODBC in <work-dir>/odbc, creates the database
# DEMO_SAGE from testing/sage_schema.sql and testing/sage_demo_data.sql, writes
# the local demo files, then runs the request files of testing/demo/reads,
# writes, transform, expenses, fne and local, each through a fresh platform-sim and
# telvara-bridge-client, and one replication cycle into DEMO_SAGE_REPLICA. It
# fails when a request gets no answer or a failure envelope, or when the cycle
# does not end.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 <dossier-de-build> <dossier-de-travail>" >&2
  exit 2
fi
demo_dir="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
work="$(cd "$2" && pwd)"

sim_bin="$build/testing/platform_sim/platform-sim"
client_bin="$build/shell/telvara-bridge-client"
# BRIDGE_WINDOWS_CLIENT names telvara-bridge-client.exe: the requests are then
# answered by the Windows client under Wine, which sees the files through Z:.
client_cmd=("$client_bin")
host_path() { printf '%s' "$1"; }
if [ -n "${BRIDGE_WINDOWS_CLIENT:-}" ]; then
  client_bin="$BRIDGE_WINDOWS_CLIENT"
  client_cmd=(/usr/lib/wine/wine64 "$client_bin")
  host_path() { printf 'Z:%s' "$1"; }
fi
driver_lib="$build/testing/sqlserver_standin/driver/libsqlserver_standin.so"
make_sage_bin="$build/testing/sage_db/make-sage-demo"
make_local_bin="$build/testing/local_schemas/make-local-demo"
for file in "$sim_bin" "$client_bin" "$driver_lib" "$make_sage_bin" "$make_local_bin"; do
  if [ ! -e "$file" ]; then
    echo "Introuvable: $file (cibles: telvara-bridge-client platform-sim sqlserver_standin make-sage-demo make-local-demo)" >&2
    exit 1
  fi
done

sim_pid=""
client_pid=""
tail_pid=""
stop_pid() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop_pid "$client_pid"
  stop_pid "$sim_pid"
  stop_pid "$tail_pid"
  client_pid="" sim_pid="" tail_pid=""
}
trap cleanup EXIT
# Ctrl+C or a stop from the caller ends the script at once (the EXIT trap then
# stops the simulator and the bridge, which ignore SIGINT as background jobs).
trap 'exit 130' INT
trap 'exit 143' TERM

# unixODBC finds the stand-in under the names the bridge looks for; the
# database creation and the bridge share this registration and data folder.
export ODBCSYSINI="$work/odbc"
export SQLSERVER_STANDIN_DATA="$work/standin"
# GETDATE() of the stand-in: the demo data's reference day, mid-afternoon.
export SQLSERVER_STANDIN_NOW="2026-06-15 14:30:00"
export TELVARA_BRIDGE_DATA_DIR="$work/data"
mkdir -p "$ODBCSYSINI" "$SQLSERVER_STANDIN_DATA" "$TELVARA_BRIDGE_DATA_DIR"
{
  for name in "ODBC Driver 18 for SQL Server" "ODBC Driver 17 for SQL Server"; do
    printf '[%s]\nDescription=SQL Server stand-in over SQLite (demo)\nDriver=%s\nUsageCount=1\n\n' \
      "$name" "$driver_lib"
  done
} > "$ODBCSYSINI/odbcinst.ini"
: > "$ODBCSYSINI/odbc.ini"

server="localhost"
database="DEMO_SAGE"
echo "== Base Sage de démonstration ($database sur le stand-in SQL Server)"
"$make_sage_bin" "$SQLSERVER_STANDIN_DATA" "$server" "$database"
echo "== Fichiers des modules locaux"
"$make_local_bin" "$work/local"
echo "   $work/local"

cat > "$TELVARA_BRIDGE_DATA_DIR/config.json" <<JSON
{
  "server": "$server",
  "database": "$database",
  "db_driver": "ODBC Driver 18 for SQL Server",
  "trusted_connection": true,
  "bridge_source_mode": "primary"
}
JSON

company="1001"
key="demo-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"

# Runs one request file through a fresh simulator and bridge, shows the
# exchange, and fails when the simulator did not get every answer or an
# answer is a failure envelope.
run_section() {
  local title="$1" script="$2" name
  name="$(basename "$(dirname "$script")")"
  local out="$work/$name.sim.out" port_file="$work/$name.port" log="$work/$name.bridge.log"
  echo
  echo "==== $title"
  rm -f "$port_file"
  : > "$out"
  stdbuf -oL "$sim_bin" --script "$script" --company "$company" --key "$key" \
    --port-file "$port_file" --timeout-ms 30000 > "$out" &
  sim_pid=$!
  tail -n +1 -f -s 0.1 --pid="$sim_pid" "$out" &
  tail_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$port_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$port_file" ]; then
    echo "La plateforme simulée n'a pas démarré" >&2
    stop_pid "$sim_pid"
    sim_pid=""
    return 1
  fi
  cat > "$TELVARA_BRIDGE_DATA_DIR/bridge_config.json" <<JSON
{
  "vps_url": "ws://127.0.0.1:$(cat "$port_file")",
  "company_id": "$company",
  "api_key": "$key",
  "auto_start": false,
  "sqlite_paths": {
    "fne": "$(host_path "$work/local/fne_data.db")",
    "transit": "$(host_path "$work/local/modules/transit/transit.db")",
    "camions": "$(host_path "$work/local/data/camions.db")",
    "gmao": "$(host_path "$work/local/modules/gmao/gmao.db")",
    "tva": "$(host_path "$work/local/data/tva_comptes.db")"
  }
}
JSON
  (cd "$work" && TELVARA_BRIDGE_DATA_DIR="$(host_path "$TELVARA_BRIDGE_DATA_DIR")" \
    exec "${client_cmd[@]}") 2> "$log" &
  client_pid=$!
  # After the last answer the simulator closes the connection; the bridge
  # would reconnect, so it is stopped here. A bridge that died stops the wait
  # too, rather than leaving the simulator to time out.
  while kill -0 "$sim_pid" 2>/dev/null && kill -0 "$client_pid" 2>/dev/null &&
    ! grep -q '^\[SIM\] Heartbeats' "$out"; do
    sleep 0.02
  done
  stop_pid "$client_pid"
  client_pid=""
  local status=0
  # The simulator ends by itself once done; one still waiting lost its bridge.
  if ! grep -q '^\[SIM\] Heartbeats' "$out"; then stop_pid "$sim_pid"; fi
  wait "$sim_pid" || status=$?
  sim_pid=""
  wait "$tail_pid" 2>/dev/null || true
  tail_pid=""

  local expected answered failed
  expected="$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$script")"
  answered="$(grep -c '^← Réponse reçue' "$out" || true)"
  failed="$(grep -c '"success": false' "$out" || true)"
  if [ "$status" -ne 0 ] || [ "$answered" -ne "$expected" ] || [ "$failed" -ne 0 ]; then
    echo "❌ $title: $answered réponse(s) sur $expected, $failed échec(s), simulateur code $status" >&2
    echo "   Journal du bridge:" >&2
    sed 's/^/   /' "$log" >&2
    return 1
  fi
  echo "✅ $title: $answered réponses, toutes en succès"
  # Warnings while serving; what follows the last answer is the expected
  # reconnection after the simulator closed the link, and the stop.
  local served warnings line
  served="$(grep -n 'Réponse envoyée' "$log" | tail -n 1 | cut -d: -f1)"
  warnings="$(head -n "${served:-0}" "$log" | grep '| \(WARNING\|ERROR\) ' || true)"
  if [ -n "$warnings" ]; then
    echo "   Avertissements du bridge:"
    while IFS= read -r line; do echo "   $line"; done <<< "$warnings"
  fi
}

# One replication cycle of the demo database into DEMO_SAGE_REPLICA on the same
# stand-in server, by a bridge whose platform is out of reach (the loop runs
# whether or not the platform answers).
run_replication() {
  local log="$work/replication.bridge.log" line
  echo
  echo "==== Réplication: un cycle de $database vers ${database}_REPLICA"
  cat > "$TELVARA_BRIDGE_DATA_DIR/config.json" <<JSON
{
  "server": "$server",
  "database": "$database",
  "db_driver": "ODBC Driver 18 for SQL Server",
  "trusted_connection": true,
  "bridge_source_mode": "primary",
  "replication": {"enabled": true, "target_database": "${database}_REPLICA"}
}
JSON
  cat > "$TELVARA_BRIDGE_DATA_DIR/bridge_config.json" <<JSON
{"vps_url": "ws://127.0.0.1:9", "company_id": "$company", "api_key": "$key"}
JSON
  (cd "$work" && exec "$client_bin") 2> "$log" &
  client_pid=$!
  for _ in $(seq 1 1200); do
    grep -q '\[REPL\] Cycle \(termine\|en erreur\)' "$log" && break
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_pid "$client_pid"
  client_pid=""
  grep '\[REPL\]' "$log" | grep -v 'Progression\|lecture source' | sed 's/^/   /'
  if ! grep -q '\[REPL\] Cycle termine' "$log"; then
    echo "❌ Réplication: pas de cycle terminé" >&2
    return 1
  fi
  echo "✅ Réplication: un cycle terminé"
}

failures=()
run_section "Lectures Sage: articles, clients, documents, lignes, prochain numéro" \
  "$demo_dir/reads/requests.json" || failures+=("lectures")
run_section "Écritures Sage: document, lignes, totaux, suppression" \
  "$demo_dir/writes/requests.json" || failures+=("écritures")
run_section "Transformation: un devis devient une facture, une seule fois" \
  "$demo_dir/transform/requests.json" || failures+=("transformation")
run_section "Dépenses: une dépense passée en comptabilité, listée puis corrigée" \
  "$demo_dir/expenses/requests.json" || failures+=("dépenses")
run_section "FNE: payload d'une facture et d'un avoir, rattachement d'avoir" \
  "$demo_dir/fne/requests.json" || failures+=("FNE")
run_section "Modules locaux: dossiers de transit lus et synchronisés" \
  "$demo_dir/local/requests.json" || failures+=("modules locaux")
run_replication || failures+=("réplication")

echo
if [ "${#failures[@]}" -ne 0 ]; then
  echo "❌ Démonstration Sage échouée: ${failures[*]}" >&2
  exit 1
fi
echo "✅ Démonstration Sage terminée"
