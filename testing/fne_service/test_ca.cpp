#include "testing/fne_service/test_ca.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace bridge::fnesim {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL: ") + what);
}

EVP_PKEY* new_key() {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr);
  check(ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1, "keygen init");
  check(EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx, NID_X9_62_prime256v1) == 1, "curve");
  EVP_PKEY* key = nullptr;
  const int ok = EVP_PKEY_keygen(ctx, &key);
  EVP_PKEY_CTX_free(ctx);
  check(ok == 1, "keygen");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24L * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

void write_pem(const std::filesystem::path& path, const std::function<int(FILE*)>& writer) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "fopen");
  const int ok = writer(f);
  std::fclose(f);
  check(ok == 1, "PEM write");
}

}  // namespace

struct TestCertificateAuthority::Keys {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Keys() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path folder)
    : folder_(std::move(folder)), ca_file_(folder_ / "ca.pem"), keys_(std::make_unique<Keys>()) {
  std::filesystem::create_directories(folder_);
  keys_->key = new_key();
  keys_->cert = new_certificate(keys_->key, "Autorite de test FNE", 1);
  X509_set_issuer_name(keys_->cert, X509_get_subject_name(keys_->cert));
  add_extension(keys_->cert, keys_->cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(keys_->cert, keys_->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  check(X509_sign(keys_->cert, keys_->key, EVP_sha256()) > 0, "sign CA");
  write_pem(ca_file_, [this](FILE* f) { return PEM_write_X509(f, keys_->cert); });
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

ServerCertificate TestCertificateAuthority::issue(const std::string& name,
                                                  const std::string& subject_alt_names) const {
  static long serial = 100;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(new_key(), EVP_PKEY_free);
  std::unique_ptr<X509, void (*)(X509*)> cert(new_certificate(key.get(), name.c_str(), ++serial),
                                              X509_free);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(keys_->cert));
  add_extension(cert.get(), keys_->cert, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), keys_->cert, NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), keys_->cert, NID_subject_alt_name, subject_alt_names.c_str());
  check(X509_sign(cert.get(), keys_->key, EVP_sha256()) > 0, "sign server");
  ServerCertificate files{folder_ / (name + ".pem"), folder_ / (name + ".key.pem")};
  write_pem(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  write_pem(files.private_key, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return files;
}

}  // namespace bridge::fnesim
