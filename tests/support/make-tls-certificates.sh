#!/bin/sh
# Certificates for the Windows TLS tests, made with the openssl tool when the tests run (a Windows
# test program cannot start it): an RSA certificate for localhost and 127.0.0.1 with its key as
# PKCS #8 and as PKCS #1, the same in a PKCS #12 file for the store, an elliptic-curve pair, a key
# of another certificate, and a key with a passphrase.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
san='subjectAltName=DNS:localhost,IP:127.0.0.1'
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "$san" \
    -keyout server.key -out server.crt 2>/dev/null
openssl rsa -in server.key -traditional -out server-pkcs1.key 2>/dev/null
# The store test imports this; the older algorithms are the ones every PKCS #12 reader knows.
openssl pkcs12 -export -in server.crt -inkey server.key -passout pass: \
    -keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-3DES -macalg sha1 -out server.pfx
openssl x509 -in server.crt -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' > server.thumbprint
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
    -addext "$san" -keyout ec.key -out ec.crt 2>/dev/null
openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:2048 -out other.key 2>/dev/null
openssl pkey -in server.key -aes256 -passout pass:secret -out encrypted.key
