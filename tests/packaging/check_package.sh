#!/usr/bin/env bash
# Builds the Debian package from a build tree, then in a scratch root: installs
# it (maintainer scripts included), checks the files, the system user, the data
# folder and the unit (systemd-analyze verify), removes it (the configuration
# stays) and purges it (nothing left). Usage: check_package.sh <build dir>
set -euo pipefail
build="$1"
work="$(mktemp -d -t telvara-package.XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "ÉCHEC: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/out/telvara-bridge_*.deb)"

# Exactly the program, its marker, its templates and the unit.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./lib/systemd/system/telvara-bridge.service
./opt/telvara-bridge/bin/resources/bridge_config.json
./opt/telvara-bridge/bin/resources/config.json
./opt/telvara-bridge/bin/telvara-bridge-client
./opt/telvara-bridge/bin/telvara-bridge.packaged
LIST
diff -u "$work/expected" "$work/files" || fail "contenu du paquet"
dpkg-deb --field "$deb" Depends | grep -q 'libodbc' || fail "dépendances calculées absentes"

# A scratch root with an empty dpkg database and the account files useradd edits.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
echo 'root:x:0:0:root:/root:/bin/sh' >"$root/etc/passwd"
echo 'root:x:0:' >"$root/etc/group"
echo 'root:*:19000:0:99999:7:::' >"$root/etc/shadow"
echo 'root:*::' >"$root/etc/gshadow"
runner=()
[ "$(id -u)" -eq 0 ] || runner=(fakeroot)
dpkg_root() {
  "${runner[@]}" dpkg --root="$root" --log=/dev/null --force-script-chrootless \
    --force-depends --force-not-root "$@"
}

dpkg_root --install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "installation"; }
grep -q 'systemctl enable --now telvara-bridge' "$work/install.log" || fail "message d'installation"
[ -x "$root/opt/telvara-bridge/bin/telvara-bridge-client" ] || fail "programme absent"
line="$(grep '^telvara-bridge:' "$root/etc/passwd")" || fail "utilisateur système absent"
uid="$(cut -d: -f3 <<<"$line")"
[ "$uid" -lt 1000 ] || fail "utilisateur non système ($uid)"
[ "$(cut -d: -f7 <<<"$line")" = /usr/sbin/nologin ] || fail "l'utilisateur a un shell"
data="$root/var/lib/telvara-bridge"
[ "$(stat -c '%u %a' "$data")" = "$uid 750" ] || fail "dossier de données: $(stat -c '%u %a' "$data")"
for name in config.json bridge_config.json; do
  [ "$(stat -c '%u %a' "$data/$name")" = "$uid 600" ] || fail "$name: $(stat -c '%u %a' "$data/$name")"
done

unit="$root/lib/systemd/system/telvara-bridge.service"
grep -qx 'Environment=TELVARA_BRIDGE_DATA_DIR=/var/lib/telvara-bridge' "$unit" || fail "dossier de données de l'unité"
grep -qx 'Restart=on-failure' "$unit" || fail "redémarrage de l'unité"
# The unit's dependencies (sysinit.target and the like) come from this machine.
mkdir -p "$root/usr/lib/systemd"
cp -r /usr/lib/systemd/system "$root/usr/lib/systemd/"
SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --root="$root" "$unit" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; fail "systemd-analyze verify"; }
[ ! -s "$work/verify.log" ] || { cat "$work/verify.log" >&2; fail "avertissements de systemd-analyze"; }

# An upgrade (the same package again) keeps the user's configuration.
echo '{"api_key": "cle-saisie"}' >"$data/bridge_config.json"
dpkg_root --install "$deb" >"$work/reinstall.log" 2>&1 || { cat "$work/reinstall.log" >&2; fail "réinstallation"; }
grep -q 'cle-saisie' "$data/bridge_config.json" || fail "configuration écrasée par la mise à jour"

dpkg_root --remove telvara-bridge >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "suppression"; }
[ ! -e "$root/opt/telvara-bridge/bin/telvara-bridge-client" ] || fail "programme resté après suppression"
[ ! -e "$unit" ] || fail "unité restée après suppression"
grep -q 'cle-saisie' "$data/bridge_config.json" || fail "configuration perdue à la suppression"

dpkg_root --purge telvara-bridge >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "purge"; }
[ ! -e "$data" ] || fail "dossier de données resté après la purge"
# The machine's units copied for the check are under usr/, not here.
left="$(find "$root/opt" "$root/lib" -type f 2>/dev/null | head -5 || true)"
[ -z "$left" ] || fail "fichiers restés: $left"
echo "paquet $(basename "$deb"): installé, vérifié, supprimé et purgé"
