#!/usr/bin/env bash
# Builds the Debian package of Quillmart and checks it with the distribution's own tools
# (lintian, desktop-file-validate, appstreamcli). Prints the package's path last.
#   scripts/package.sh [--build-dir DIR] [--out DIR]
# The build folder defaults to build-package (no tests or benchmarks); the test command passes
# its own build, configured with the same flags, so nothing is compiled twice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"
out="$root/dist"
own_build=1
while (($#)); do
  case $1 in
    --build-dir) build=$2; own_build=0; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
"$root/scripts/deps.sh"
source "$root/scripts/build_flags.sh"
hardened_flags "$root"
options=()
((own_build)) && options=(-DQUILLMART_TESTS=OFF -DQUILLMART_BENCH=OFF)
cmake -S "$root" -B "$build" "${hardened[@]}" "${options[@]}" >&2
cmake --build "$build" -j"$(nproc)" >&2

version=$(sed -n 's/^#define QUILLMART_VERSION "\(.*\)"$/\1/p' "$build/generated/quillmart_version.h")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "package: no version in the build" >&2; exit 1; }
# The changelog and the metainfo speak of the version being packaged.
head -1 "$root/packaging/changelog" | grep -q "^quillmart ($version) " \
  || { echo "package: packaging/changelog does not start with $version" >&2; exit 1; }
grep -q "<release version=\"$version\"" "$root/packaging/in.quillmart.Quillmart.metainfo.xml" \
  || { echo "package: the metainfo has no release $version" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/quillmart_${version}_$arch"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
# Stripped as Debian's own tools strip.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/quillmart"
docs="$stage/usr/share/doc/quillmart"
install -d "$docs"
install -m644 "$root/packaging/copyright" "$docs/copyright"
gzip -9n -c "$root/packaging/changelog" >"$docs/changelog.gz"
gzip -9n "$stage/usr/share/man/man1/quillmart.1"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/quillmart"

# The libraries' packages as dpkg-shlibdeps finds them, and the fonts every script is
# printed with (Devanagari, the other Indian scripts, emoji, Roboto, Liberation Sans).
mkdir -p "$work/source/debian"
printf 'Source: quillmart\n\nPackage: quillmart\nArchitecture: any\n' >"$work/source/debian/control"
libraries=$(cd "$work/source" && dpkg-shlibdeps -O -e"$stage/usr/bin/quillmart" 2>/dev/null \
  | sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "package: dpkg-shlibdeps found no libraries" >&2; exit 1; }
fonts="fonts-lohit-deva, fonts-noto-core, fonts-noto-color-emoji, fonts-roboto-unhinted, fonts-liberation2"

install -d "$stage/DEBIAN"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: quillmart
Version: $version
Architecture: $arch
Maintainer: The Quillmart developers <maintainers@quillmart.in>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $libraries, $fonts
Section: misc
Priority: optional
Homepage: https://quillmart.in/
Description: point-of-sale and GST billing for a retail shop
 Quillmart bills customers at the counter of one Indian retail shop. Each
 sale becomes a numbered invoice with its tax split into CGST and SGST,
 lowers the stock, and prints on A4, A5, or an 80 mm or 58 mm thermal roll.
 .
 Past invoices can be found and printed again; a dashboard and a reports
 page show the sales and GST of a day or a month; the shop's data is kept
 in one SQLite file with daily backups, which updates never touch.
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/quillmart_${version}_$arch.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

# The distribution's checks: any error stops here.
desktop-file-validate "$stage/usr/share/applications/in.quillmart.Quillmart.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/in.quillmart.Quillmart.metainfo.xml" >/dev/null
lintian --fail-on error "$deb" >&2 || {
  echo "package: lintian found errors" >&2
  exit 1
}
echo "$deb"
