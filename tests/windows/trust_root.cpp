// Under Wine: puts a certificate (DER) into the machine's ROOT store of the prefix, so schannel
// trusts the dev server's certificate. Wine's schannel ignores the CA certificates a program
// adds through Qt, so the tests' server can only be trusted this way.
//   kesto-windows-trust-root <certificate.der>

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kesto-windows-trust-root <certificate.der>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> der{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (der.empty()) {
        std::fprintf(stderr, "trust-root: cannot read the certificate\n");
        return 1;
    }
    // The user's ROOT store, the one schannel's chain checks read (Wine asks nobody).
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store) {
        std::fprintf(stderr, "trust-root: cannot open the ROOT store (%lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                        reinterpret_cast<const BYTE*>(der.data()), DWORD(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        std::fprintf(stderr, "trust-root: the certificate was refused (%lu)\n", error);
        return 1;
    }
    return 0;
}
