// The system vault on Windows: generic credentials of the signed-in user, the blob sealed by
// the data protection API. The few calls are declared here as the system documents them.
#include "secure_storage/credential_secure_store.h"

#include <windows.h>

namespace {

extern "C" {
struct KestoCredential {   // CREDENTIALW
    DWORD Flags;
    DWORD Type;
    LPWSTR TargetName;
    LPWSTR Comment;
    FILETIME LastWritten;
    DWORD CredentialBlobSize;
    LPBYTE CredentialBlob;
    DWORD Persist;
    DWORD AttributeCount;
    void* Attributes;
    LPWSTR TargetAlias;
    LPWSTR UserName;
};
struct KestoBlob {   // DATA_BLOB
    DWORD cbData;
    BYTE* pbData;
};
__declspec(dllimport) BOOL WINAPI CredWriteW(KestoCredential* credential, DWORD flags);
__declspec(dllimport) BOOL WINAPI CredReadW(LPCWSTR target, DWORD type, DWORD flags, KestoCredential** credential);
__declspec(dllimport) BOOL WINAPI CredDeleteW(LPCWSTR target, DWORD type, DWORD flags);
__declspec(dllimport) void WINAPI CredFree(void* buffer);
__declspec(dllimport) BOOL WINAPI CryptProtectData(KestoBlob* in, LPCWSTR description, KestoBlob* entropy,
                                                   void* reserved, void* prompt, DWORD flags, KestoBlob* out);
__declspec(dllimport) BOOL WINAPI CryptUnprotectData(KestoBlob* in, LPWSTR* description, KestoBlob* entropy,
                                                     void* reserved, void* prompt, DWORD flags, KestoBlob* out);
}

constexpr DWORD kCredTypeGeneric = 1;
constexpr DWORD kCredPersistLocalMachine = 2;
constexpr DWORD kCryptProtectUiForbidden = 0x1;
constexpr DWORD kErrorNotFound = 1168;

using kesto::CredentialVault;

CredentialVault::Result failure() {
    const DWORD code = GetLastError();
    CredentialVault::Result r;
    r.status = code == kErrorNotFound ? CredentialVault::Status::NotFound : CredentialVault::Status::Failed;
    r.error = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    return r;
}

CredentialVault::Result ok(QByteArray bytes = {}) {
    return {CredentialVault::Status::Ok, std::move(bytes), {}};
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

class WindowsCredentialVault final : public CredentialVault {
public:
    Result read(const QString& target) override {
        KestoCredential* found = nullptr;
        if (!CredReadW(wide(target).c_str(), kCredTypeGeneric, 0, &found)) return failure();
        QByteArray blob(reinterpret_cast<const char*>(found->CredentialBlob), int(found->CredentialBlobSize));
        SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
        CredFree(found);
        return ok(std::move(blob));
    }
    Result write(const QString& target, const QByteArray& blob) override {
        std::wstring name = wide(target);
        KestoCredential credential{};
        credential.Type = kCredTypeGeneric;
        credential.TargetName = name.data();
        credential.CredentialBlobSize = DWORD(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(blob.constData()));
        credential.Persist = kCredPersistLocalMachine;
        if (!CredWriteW(&credential, 0)) return failure();
        return ok();
    }
    Result remove(const QString& target) override {
        if (!CredDeleteW(wide(target).c_str(), kCredTypeGeneric, 0)) return failure();
        return ok();
    }
    Result protect(const QByteArray& plain) override {
        return seal(plain, true);
    }
    Result unprotect(const QByteArray& sealed) override {
        return seal(sealed, false);
    }

private:
    static Result seal(const QByteArray& bytes, bool protect) {
        KestoBlob in{DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()))};
        KestoBlob out{0, nullptr};
        const BOOL done = protect
            ? CryptProtectData(&in, L"KESTO v2", nullptr, nullptr, nullptr, kCryptProtectUiForbidden, &out)
            : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, kCryptProtectUiForbidden, &out);
        if (!done) {
            Result r = failure();
            r.status = Status::Failed;   // "not found" has no meaning here
            return r;
        }
        QByteArray result(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return ok(std::move(result));
    }
};

}  // namespace

namespace kesto {

std::unique_ptr<CredentialVault> systemCredentialVault() { return std::make_unique<WindowsCredentialVault>(); }

}  // namespace kesto
