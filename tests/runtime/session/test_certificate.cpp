/*
 * Creates a P-256 key and a certificate signed with that same key, and writes them as two PEM
 * files for a TLS server and for a client that must trust it. OpenSSL objects are held by owning
 * pointers, and checked steps throw on failure, so an early exit frees what was built.
 */
#include "tests/runtime/session/test_certificate.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace bridge::test {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL: ") + what);
}

void add_extension(X509* cert, int nid, const char* value) {
  // The certificate is passed as both issuer and subject because it signs itself.
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  // OpenSSL adds a copy of the extension, so the local one must still be freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

void write_pem(const std::filesystem::path& path, const std::function<int(FILE*)>& writer) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "fopen");
  const int ok = writer(f);
  // Closed before the result is checked, so a failed write doesn't leak the file.
  std::fclose(f);
  check(ok == 1, "PEM write");
}

}  // namespace

CertificateFiles write_self_signed_certificate(const std::filesystem::path& folder,
                                               const char* names) {
  PkeyCtxPtr kctx(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr));
  check(kctx && EVP_PKEY_keygen_init(kctx.get()) == 1, "keygen init");
  check(EVP_PKEY_CTX_set_ec_paramgen_curve_nid(kctx.get(), NID_X9_62_prime256v1) == 1, "curve");
  EVP_PKEY* raw_key = nullptr;
  check(EVP_PKEY_keygen(kctx.get(), &raw_key) == 1, "keygen");
  PkeyPtr key(raw_key);

  X509Ptr cert(X509_new());
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert.get(), NID_subject_alt_name, names);
  // Signing comes last because the signature covers the fields set above. It returns the
  // signature's length, hence the test for a positive value.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  CertificateFiles files{folder / "cert.pem", folder / "key.pem"};
  write_pem(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  write_pem(files.private_key, [&](FILE* f) {
    // No cipher is given, so the key is written unencrypted and loads without a password.
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return files;
}

}  // namespace bridge::test
