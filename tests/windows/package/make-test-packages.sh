#!/bin/sh
# The packages that the Windows package tests take apart and install, made by make-package.sh
# from this build, signed with a throwaway certificate made here (its key under a passphrase read
# from a file): at the build's version in OUT, and one patch level above it, to upgrade to, in
# OUT/upgrade. The certificate stays in OUT as cert.pem, for the signatures' check.
#   usage: make-test-packages.sh MAKE_PACKAGE_SH BUILD_DIR OUT
set -eu
make_package=$1 build=$2 out=$3
rm -rf "$out"
mkdir -p "$out/upgrade"
printf '%s' "throwaway-$$-passphrase" >"$out/passphrase"
openssl req -x509 -newkey rsa:2048 -days 2 -subj "/CN=Corvane web tools test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$out/key.pem" -out "$out/cert.pem" \
    -passout "file:$out/passphrase" 2>/dev/null
sign="--sign-cert $out/cert.pem --sign-key $out/key.pem --sign-pass-file $out/passphrase"
# shellcheck disable=SC2086
"$make_package" $sign "$build" "$out"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
next=$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')
# shellcheck disable=SC2086
"$make_package" $sign --version "$next" "$build" "$out/upgrade"
rm -f "$out/key.pem" "$out/passphrase"
