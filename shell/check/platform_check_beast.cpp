// The platform steps of the self-check over Boost.Beast and OpenSSL, the way
// the session connects: the same proxy choice, tunnel and TLS rules, one
// verdict per step.

#include "runtime/core/values.hpp"
#include "runtime/net/proxy_tunnel.hpp"
#include "runtime/net/tls.hpp"
#include "runtime/net/url.hpp"
#include "runtime/platform/platform.hpp"
#include "shell/check/check_report.hpp"

#include <fmt/format.h>
#include <openssl/x509v3.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <ctime>
#include <memory>

namespace bridge::check {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Applied separately to the TCP connection, the TLS handshake and the WebSocket handshake, so a
// slow run can last longer than this in total.
constexpr std::chrono::seconds kStepTimeout{10};

// The session's connection URL (company and key in the query).
std::string connect_url(const PlatformTarget& target) {
  // vps_url is a plain prefix: its scheme later decides between TLS and an unencrypted connection,
  // and a path in it would stay in front of /api.
  return fmt::format("{}/api/v1/bridge/connect?company_id={}&api_key={}", target.vps_url,
                     target.company_id, target.api_key);
}

std::string addresses_text(const tcp::resolver::results_type& results) {
  std::string text;
  for (const auto& entry : results) {
    const std::string address = entry.endpoint().address().to_string();
    if (text.find(address) != std::string::npos) continue;
    if (!text.empty()) text += ", ";
    text += address;
  }
  return text;
}

// Lets a unique_ptr release the certificate reference that SSL_get_peer_certificate hands to its
// caller.
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};

std::string subject_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(bio, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, which has no terminating zero. The text is
  // therefore copied by length, and before BIO_free releases that buffer.
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string expiry_of(X509* cert) {
  std::tm tm{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &tm) != 1) return "date illisible";
  // tm counts months from 0 and years from 1900: tm_mday 5, tm_mon 0 and tm_year 130 give
  // 05/01/2030. The conversion yields GMT, hence the fixed UTC label.
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02} UTC", tm.tm_mday, tm.tm_mon + 1,
                     tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
}

// The hint for a certificate the handshake refused.
std::string tls_hint(long verify, const PlatformTarget& target, const net::Url& url,
                     const std::optional<net::Proxy>& proxy) {
  switch (verify) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return fmt::format(
          "ce certificat n'est pas établi pour {}: vps_url doit nommer le VPS comme son "
          "certificat",
          url.host);
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "le certificat du VPS a expiré: il doit être renouvelé côté plateforme";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "certificat pas encore valable: vérifiez la date et l'heure de ce poste";
    // These five codes share one cause for the user: the chain does not lead to an authority this
    // machine knows, be it a self-signed certificate or an issuer that cannot be found. The advice
    // depends on whether ca_file is already set.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: {
      std::string hint =
          target.ca_file
              ? fmt::format(
                    "ni le magasin du système ni ca_file ({}) ne reconnaissent "
                    "l'autorité de ce certificat",
                    platform::path_to_utf8(*target.ca_file))
              : "autorité inconnue: indiquez le certificat de l'autorité (fichier PEM) dans "
                "ca_file de bridge_config.json";
      // Only a run that goes through a proxy can meet a certificate the proxy put in place of the
      // VPS's.
      if (proxy) {
        hint +=
            "; un proxy qui inspecte le TLS présente son propre certificat: c'est alors "
            "l'autorité du proxy qu'il faut indiquer";
      }
      return hint;
    }
    // No advice for other codes; the verdict line already carries OpenSSL's description of the
    // error.
    default:
      return {};
  }
}

// Name, TCP, tunnel: the first hop and, through a proxy, the tunnel beyond it.
asio::awaitable<bool> open_transport(beast::tcp_stream& stream, Report& report, const net::Url& url,
                                     const std::optional<net::Proxy>& proxy) {
  // The hop is the proxy when there is one, else the VPS, so the name and TCP verdicts concern
  // that machine. A false result means the failure is already reported, and the caller just
  // returns.
  const net::Hop hop = net::first_hop(url, proxy);
  const std::string whose = proxy ? "du proxy" : "du VPS";
  tcp::resolver resolver(stream.get_executor());
  beast::error_code ec;
  // redirect_error stores the failure in ec instead of throwing, which lets each step word its own
  // verdict.
  const auto results = co_await resolver.async_resolve(
      hop.host, hop.port, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) {
    report.fail(fmt::format("Nom {} introuvable: {} ({})", whose, hop.host, ec.message()),
                proxy ? fmt::format("vérifiez l'hôte du proxy dans {}", proxy->source)
                      : "vérifiez l'hôte de vps_url et la résolution DNS de ce poste");
    co_return false;
  }
  report.pass(fmt::format("Nom {} résolu: {} → {}", whose, hop.host, addresses_text(results)));

  // One deadline for the whole connection attempt, however many addresses the name gave. When it
  // passes, the operation ends with beast::error::timeout, which is tested before the general
  // error because it gets different advice.
  stream.expires_after(kStepTimeout);
  const auto endpoint =
      co_await stream.async_connect(results, asio::redirect_error(asio::use_awaitable, ec));
  const std::string where = hop.host + ":" + hop.port;
  if (ec == beast::error::timeout) {
    report.fail(
        fmt::format("Connexion TCP à {}: aucune réponse en {} s", where, kStepTimeout.count()),
        "un pare-feu bloque-t-il la sortie vers ce port ?");
    co_return false;
  }
  if (ec) {
    report.fail(fmt::format("Connexion TCP à {} impossible: {}", where, ec.message()),
                proxy ? fmt::format("vérifiez le port du proxy dans {}", proxy->source)
                      : "rien n'écoute à cette adresse: vérifiez le port de vps_url");
    co_return false;
  }
  // The endpoint is the address that accepted, which may not be the first one listed above.
  report.pass(
      fmt::format("Connexion TCP établie: {}:{}", endpoint.address().to_string(), endpoint.port()));
  // Without a proxy the stream already reaches the VPS.
  if (!proxy) co_return true;

  try {
    // Failures arrive as exceptions here, unlike in the steps above. Once the tunnel is open, the
    // same stream carries the traffic meant for the VPS.
    const std::string answer = co_await net::open_tunnel(stream, *proxy, url);
    report.pass(fmt::format("Tunnel ouvert par le proxy vers {} ({})", url.host_header(), answer));
    co_return true;
  } catch (const net::ProxyError& e) {
    report.fail(e.what());
  } catch (const boost::system::system_error& e) {
    report.fail(fmt::format("Le proxy {} a coupé la connexion sans ouvrir le tunnel: {}",
                            proxy->shown, e.code().message()));
  }
  co_return false;
}

// The opening handshake, then a normal close.
template <typename Ws>
asio::awaitable<void> upgrade(Ws& ws, Report& report, const net::Url& url) {
  // The WebSocket stream has timers of its own, and Beast requires the TCP stream's deadline to be
  // off while they are in use; a leftover deadline could cut the handshake short.
  beast::get_lowest_layer(ws).expires_never();
  ws.set_option(
      websocket::stream_base::timeout{kStepTimeout, websocket::stream_base::none(), false});
  ws.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
    req.set(beast::http::field::user_agent, "telvara-bridge");
  }));
  websocket::response_type response;
  beast::error_code ec;
  co_await ws.async_handshake(response, url.host_header(), url.target,
                              asio::redirect_error(asio::use_awaitable, ec));
  // The server answered in HTTP but not with 101. The response still holds its status, so a 401
  // leads to the advice about credentials and a 502 to the one about a server error.
  if (ec == websocket::error::upgrade_declined) {
    const int status = static_cast<int>(response.result_int());
    report.fail(fmt::format("Connexion WebSocket refusée par le VPS: HTTP {}", status),
                upgrade_hint(status));
    co_return;
  }
  if (ec) {
    report.fail(fmt::format("Connexion WebSocket impossible: {}", ec.message()),
                "le serveur ne répond pas comme le VPS: vérifiez vps_url");
    co_return;
  }
  // Reported before the close, whose error is ignored: a server that closes badly has still
  // accepted the connection.
  report.pass("Connexion WebSocket acceptée par le VPS (HTTP 101)");
  co_await ws.async_close(websocket::close_code::normal,
                          asio::redirect_error(asio::use_awaitable, ec));
}

// The URL and proxy are taken by value so that the coroutine frame owns them across suspensions.
// The report can be a reference because check_platform stays in io.run() until the coroutine ends.
asio::awaitable<void> check_plain(Report& report, net::Url url, std::optional<net::Proxy> proxy) {
  const auto executor = co_await asio::this_coro::executor;
  websocket::stream<beast::tcp_stream> ws(executor);
  if (!co_await open_transport(beast::get_lowest_layer(ws), report, url, proxy)) co_return;
  report.pass("Négociation TLS: sans objet (ws://, connexion non chiffrée)");
  co_await upgrade(ws, report, url);
}

// The shared pointer held in the frame keeps the TLS context alive as long as the stream built on
// it.
asio::awaitable<void> check_secure(Report& report, PlatformTarget target, net::Url url,
                                   std::optional<net::Proxy> proxy,
                                   std::shared_ptr<asio::ssl::context> tls) {
  const auto executor = co_await asio::this_coro::executor;
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(executor, *tls);
  auto& tcp_layer = beast::get_lowest_layer(ws);
  if (!co_await open_transport(tcp_layer, report, url, proxy)) co_return;

  // Must come before the handshake, and uses the VPS's host even behind a proxy, since TLS runs
  // through the tunnel with the VPS as its other end.
  net::prepare_tls_stream(ws.next_layer(), url.host);
  // Replaces the deadline set for the TCP connection, so the handshake gets its full time.
  tcp_layer.expires_after(kStepTimeout);
  beast::error_code ec;
  co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                           asio::redirect_error(asio::use_awaitable, ec));
  SSL* ssl = ws.next_layer().native_handle();
  // Null when OpenSSL holds no peer certificate, as after a connection cut early; the text then
  // says that none was received.
  const std::unique_ptr<X509, X509Free> cert(SSL_get_peer_certificate(ssl));
  const std::string shown = cert ? fmt::format("certificat « {} », valable jusqu'au {}",
                                               subject_of(cert.get()), expiry_of(cert.get()))
                                 : std::string("aucun certificat reçu");
  if (ec) {
    const long verify = SSL_get_verify_result(ssl);
    // The verification result comes first because it names the cause more exactly than ec. It
    // stays X509_V_OK when no certificate was refused, for instance on a timeout, and the reason
    // then comes from ec.
    const std::string reason =
        verify != X509_V_OK
            ? fmt::format("certificat refusé ({})", X509_verify_cert_error_string(verify))
        : ec == beast::error::timeout ? fmt::format("aucune réponse en {} s", kStepTimeout.count())
                                      : ec.message();
    const std::string hint = verify != X509_V_OK ? tls_hint(verify, target, url, proxy) : "";
    report.fail(fmt::format("Négociation TLS avec {} échouée: {}; {}", url.host, reason, shown),
                hint);
    co_return;
  }
  report.pass(fmt::format("Négociation TLS réussie avec {}: {}", url.host, shown));
  co_await upgrade(ws, report, url);
}

}  // namespace

// Settles everything that needs no connection first: URL, TLS context, then proxy, each failure
// ending the check. The network steps then run as one coroutine on a private io_context, and this
// call blocks until they finish.
void check_platform(Report& report, const PlatformTarget& target) {
  net::Url url;
  try {
    url = net::parse_url(connect_url(target));
  } catch (const std::exception& e) {
    report.fail(e.what(), "vps_url doit être de la forme wss://hôte[:port]");
    return;
  }

  std::shared_ptr<asio::ssl::context> tls;
  if (url.secure()) {
    try {
      tls = std::make_shared<asio::ssl::context>(
          net::make_client_tls_context(net::TlsOptions{target.ca_file}));
    } catch (const std::exception& e) {
      report.fail(e.what(), "ca_file doit nommer un fichier PEM lisible (chemin absolu)");
      return;
    }
  }
  if (target.ca_file) {
    report.pass("Autorité de certification supplémentaire (ca_file): " +
                platform::path_to_utf8(*target.ca_file));
  } else {
    report.pass("Autorité de certification: magasin du système (ca_file non défini)");
  }

  std::optional<net::Proxy> proxy;
  try {
    proxy = net::proxy_for(url);
  } catch (const std::exception& e) {
    report.fail(e.what(), "forme attendue: http://[utilisateur:motdepasse@]hôte:port");
    return;
  }
  if (proxy) {
    // Shows the proxy in its display form along with the setting it came from.
    report.pass(fmt::format("Proxy utilisé: {} ({})", proxy->shown, proxy->source));
  } else if (url.secure() && net::configured_proxy()) {
    // A proxy is configured, yet proxy_for returned none for a secure URL: the host is exempted.
    report.pass(fmt::format("Proxy: aucun, {} est exclu par NO_PROXY", url.host));
  } else if (!url.secure() && net::configured_proxy()) {
    report.pass("Proxy: aucun (ws:// se connecte toujours directement)");
  } else {
    report.pass("Proxy: aucun (connexion directe)");
  }

  asio::io_context io;
  auto done = url.secure() ? asio::co_spawn(io, check_secure(report, target, url, proxy, tls),
                                            asio::use_future)
                           : asio::co_spawn(io, check_plain(report, url, proxy), asio::use_future);
  // Returns once the coroutine has ended and no work is left, so the future is ready below.
  io.run();
  try {
    // Rethrows whatever escaped the coroutine, so an unexpected error becomes a failed step
    // instead of ending the program.
    done.get();
  } catch (const std::exception& e) {
    report.fail(fmt::format("Vérification du VPS interrompue: {}", e.what()));
  }
}

}  // namespace bridge::check
