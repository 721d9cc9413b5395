/*
 * Adds TLS to the mail sink through OpenSSL, with keys and certificates made in memory. A test
 * creates an authority, gives its PEM text to the client and asks for a sink, which gets a server
 * certificate signed by that authority. The sink's thread then takes each connection through
 * handshake, reads, writes and end. One TLS context serves the whole life of the sink, while a
 * session belongs to a single connection.
 */
#pragma once

#include "tests/support/SmtpSink.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>

namespace vq::test {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// A certificate authority made afresh for a test, and the server certificates it signs: nothing
// on the machine trusts it unless a test hands it over.
class TestAuthority {
public:
    // The two belong together: the certificate carries the public half of this key.
    struct Issued {
        Key key;
        Certificate certificate;
    };

    explicit TestAuthority(const std::string& name) : m_Key(NewKey()), m_Certificate(NewCertificate(name)) {
        X509V3_CTX context;
        // Issuer and subject are the same certificate here, as this one signs itself.
        X509V3_set_ctx(&context, m_Certificate.get(), m_Certificate.get(), nullptr, nullptr, 0);
        AddExtension(m_Certificate.get(), context, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(m_Certificate.get(), context, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(m_Certificate.get(), context, NID_subject_key_identifier, "hash");
        X509_set_pubkey(m_Certificate.get(), m_Key.get());
        // The signature covers the fields and extensions, so signing comes last; a later change
        // would make it invalid.
        X509_sign(m_Certificate.get(), m_Key.get(), EVP_sha256());
    }

    // The authority's certificate, as a client's trust store takes it.
    std::string Pem() const {
        BIO* memory = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(memory, m_Certificate.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(memory, &data);
        // The data still belongs to the BIO, so it is copied before the BIO is freed.
        std::string pem(data, std::size_t(size));
        BIO_free(memory);
        return pem;
    }

    // A server certificate for `names`, given as "DNS:localhost,IP:127.0.0.1".
    Issued Issue(const std::string& names) const {
        Issued issued{NewKey(), NewCertificate("sink")};
        X509* certificate = issued.certificate.get();
        // Replaces the issuer NewCertificate filled in, so that a client can find the authority by
        // name.
        X509_set_issuer_name(certificate, X509_get_subject_name(m_Certificate.get()));
        X509_set_pubkey(certificate, issued.key.get());
        X509V3_CTX context;
        X509V3_set_ctx(&context, m_Certificate.get(), certificate, nullptr, nullptr, 0);
        AddExtension(certificate, context, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, context, NID_key_usage, "critical,digitalSignature");
        AddExtension(certificate, context, NID_ext_key_usage, "serverAuth");
        AddExtension(certificate, context, NID_subject_key_identifier, "hash");
        // Takes the key identifier from the authority's certificate, the issuer in the context.
        AddExtension(certificate, context, NID_authority_key_identifier, "keyid");
        // A client that checks the host matches it against these names, so an address it connects
        // to needs an IP entry.
        AddExtension(certificate, context, NID_subject_alt_name, names.c_str());
        // Signed with the authority's key, not the new one, which is what makes the client's trust
        // in the authority reach this certificate.
        X509_sign(certificate, m_Key.get(), EVP_sha256());
        return issued;
    }

private:
    static Key NewKey() { return Key(EVP_EC_gen("P-256")); }

    // Valid from an hour ago for a day, named `name`, issued by itself until told otherwise.
    static Certificate NewCertificate(const std::string& name) {
        // Shared by all authorities in the program, so their serial numbers differ too;
        // certificates must be made on one thread at a time.
        static long serial = 1;
        Certificate certificate(X509_new());
        // The field counts from zero: 2 means version 3, which extensions need.
        X509_set_version(certificate.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
        X509_NAME* subject = X509_get_subject_name(certificate.get());
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
        X509_set_issuer_name(certificate.get(), subject);
        return certificate;
    }

    // `value` is in OpenSSL's configuration syntax, and the context supplies the certificates that
    // "hash" and "keyid" refer to. X509_add_ext stores a copy, so the extension made here is
    // freed.
    static void AddExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    Key m_Key;
    Certificate m_Certificate;
};

// The sink's TLS, presenting one certificate.
class OpenSslSinkTls : public SinkTls {
public:
    // The context takes its own references to the certificate and key, so `issued` may be a
    // temporary, as it is in TlsSmtpSink.
    explicit OpenSslSinkTls(const TestAuthority::Issued& issued)
        : m_Context(SSL_CTX_new(TLS_server_method())) {
        SSL_CTX_use_certificate(m_Context.get(), issued.certificate.get());
        SSL_CTX_use_PrivateKey(m_Context.get(), issued.key.get());
    }

    bool Accept(int client) override {
        // A client that stops half-way through the handshake must not hold the sink for ever.
        const timeval limit{5, 0};
        // The limits stay on the socket after the handshake, so later reads and writes are bounded
        // by them as well.
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        m_Session.reset(SSL_new(m_Context.get()));
        // The session does not take over the descriptor; the sink closes it.
        SSL_set_fd(m_Session.get(), client);
        if (SSL_accept(m_Session.get()) == 1) return true;
        // The sink calls End again after a failed handshake, which does no harm with no session
        // left.
        End();
        return false;
    }
    long Read(char* buffer, std::size_t size) override {
        return SSL_read(m_Session.get(), buffer, int(size));
    }
    // Bytes OpenSSL has already decrypted no longer show in poll on the socket. The sink asks here
    // first, or it could wait for a line that has already arrived.
    bool Pending() override { return SSL_pending(m_Session.get()) > 0; }
    void Write(const std::string& text) override {
        SSL_write(m_Session.get(), text.data(), int(text.size()));
    }
    void End() override {
        m_Session.reset();
        // The error queue belongs to the thread, so errors of this connection would otherwise
        // still be there during the next.
        ERR_clear_error();
    }

private:
    struct ContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    struct SessionFree {
        void operator()(SSL* session) const { SSL_free(session); }
    };
    std::unique_ptr<SSL_CTX, ContextFree> m_Context;
    // Null between connections; Read, Pending and Write need a successful Accept before them.
    std::unique_ptr<SSL, SessionFree> m_Session;
};

// A sink offering `tls` with a certificate `authority` issued for `names`, refusing the recipients
// in `refused`.
inline std::unique_ptr<SmtpSink> TlsSmtpSink(SmtpSink::Tls tls, const TestAuthority& authority,
                                             const std::string& names = "IP:127.0.0.1,DNS:localhost",
                                             std::set<std::string> refused = {}) {
    return std::make_unique<SmtpSink>(tls, std::make_unique<OpenSslSinkTls>(authority.Issue(names)),
                                      std::move(refused));
}

} // namespace vq::test
