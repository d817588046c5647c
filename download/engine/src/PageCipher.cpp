#include "download/engine/PageCipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>

namespace {

// The library's table of crypto functions, slot for slot. Each function
// that takes a context gets the one made by ctx_init.
struct Provider {
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2, int in2_sz,
                unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor,
               int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz,
                  unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};
constexpr int kSlots = int(sizeof(Provider) / sizeof(void *));

} // namespace

extern "C" {
int sqlcipher_openssl_setup(Provider *p);
int sqlcipher_register_provider(Provider *p);
Provider *sqlcipher_get_provider(void);
void *sqlcipher_malloc(int size);
}

namespace {

// The library's own functions, which ours wrap.
Provider g_stock;
std::once_flag g_stockOnce;
bool g_stockFits = false;

// True when the library fills exactly the slots of Provider: a table with
// other slots would have its functions called through the wrong ones.
bool LoadStock()
{
    std::call_once(g_stockOnce, [] {
        void *slots[kSlots * 2] = {};
        sqlcipher_openssl_setup(reinterpret_cast<Provider *>(slots));
        bool fits = true;
        for (int i = 0; i < kSlots * 2; ++i)
            fits = fits && (slots[i] != nullptr) == (i < kSlots);
        if (fits)
            std::memcpy(&g_stock, slots, sizeof g_stock);
        g_stockFits = fits;
    });
    return g_stockFits;
}

// A key a context was set up with; keys longer than it holds are never
// taken as the same.
struct LastKey {
    unsigned char bytes[64];
    int size = -1;
    int mode = -1;

    bool Same(const unsigned char *key, int keySize, int keyMode) const
    {
        return key && size == keySize && mode == keyMode && std::memcmp(bytes, key, size_t(keySize)) == 0;
    }
    void Keep(const unsigned char *key, int keySize, int keyMode)
    {
        if (!key || keySize < 0 || keySize > int(sizeof bytes)) {
            Forget();
            return;
        }
        std::memcpy(bytes, key, size_t(keySize));
        size = keySize;
        mode = keyMode;
    }
    void Forget()
    {
        OPENSSL_cleanse(bytes, sizeof bytes);
        size = -1;
        mode = -1;
    }
    ~LastKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// The cipher's block, which CBC chains from one block to the next.
constexpr int kChainBlock = 16;

// One per cipher context of a connection; the library uses a context from
// one thread at a time (the connection's).
struct Context {
    void *stock = nullptr;
    // Made on first use for the cipher the stock context names.
    EVP_CIPHER_CTX *cipher = nullptr;
    bool cipherTried = false;
    EVP_MAC_CTX *mac = nullptr;
    bool macTried = false;
    // The digest's size, asked once after the first key (each answer is a
    // parameter look-up).
    size_t macSize = 0;
    // The keys the contexts were last set up with (and the cipher's
    // direction): a page with the same key reuses the key schedule and the
    // HMAC's padded key hashes instead of deriving them again.
    LastKey cipherKey;
    LastKey macKey;
    // The last block the cipher wrote while encrypting with cipherKey (the
    // chaining value the context holds); valid while chained.
    unsigned char chain[kChainBlock];
    bool chained = false;
    // Whether the cipher chains blocks so (CBC with its block as IV).
    bool chains = false;
    unsigned char random[PageCipher::kRandomBlock];
    int randomUsed = PageCipher::kRandomBlock;

    void DropCipher()
    {
        EVP_CIPHER_CTX_free(cipher);
        cipher = nullptr;
        cipherTried = false;
        chains = false;
        chained = false;
        cipherKey.Forget();
    }
    ~Context()
    {
        DropCipher();
        EVP_MAC_CTX_free(mac);
        OPENSSL_cleanse(random, sizeof random);
    }
};

Context *Of(void *ctx)
{
    return static_cast<Context *>(ctx);
}

void *StockOf(void *ctx)
{
    return ctx ? Of(ctx)->stock : nullptr;
}

// The same steps as the library's: no padding (pages are whole blocks).
EVP_CIPHER_CTX *CipherFor(Context *c)
{
    if (c->cipherTried)
        return c->cipher;
    c->cipherTried = true;
    const char *name = g_stock.get_cipher(c->stock);
    EVP_CIPHER *fetched = name ? EVP_CIPHER_fetch(nullptr, name, nullptr) : nullptr;
    EVP_CIPHER_CTX *ctx = fetched ? EVP_CIPHER_CTX_new() : nullptr;
    if (ctx && EVP_CipherInit_ex2(ctx, fetched, nullptr, nullptr, 1, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1) {
        c->cipher = ctx;
        c->chains = EVP_CIPHER_CTX_get_mode(ctx) == EVP_CIPH_CBC_MODE &&
                    EVP_CIPHER_CTX_get_block_size(ctx) == kChainBlock &&
                    EVP_CIPHER_CTX_get_iv_length(ctx) == kChainBlock;
    } else {
        EVP_CIPHER_CTX_free(ctx);
    }
    EVP_CIPHER_free(fetched); // the context keeps its own reference
    return c->cipher;
}

EVP_MAC_CTX *MacFor(Context *c)
{
    if (c->macTried)
        return c->mac;
    c->macTried = true;
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX *ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (ctx && EVP_MAC_CTX_set_params(ctx, params) == 1)
        c->mac = ctx;
    else
        EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    return c->mac;
}

// CBC of a page with its own IV, continuing the chain of the page before
// instead of setting the IV up again: the first block's input, XORed with
// the IV, is XORed with the last block too, which the chain XORs in once
// more. The same bytes as with the IV; a third less per page than a new
// start, which the library's cipher context spends mostly on looking up
// its parameters.
bool ContinueChain(Context *c, const unsigned char *iv, const unsigned char *in, int in_sz, unsigned char *out)
{
    unsigned char first[kChainBlock];
    for (int i = 0; i < kChainBlock; ++i)
        first[i] = in[i] ^ iv[i] ^ c->chain[i];
    int head = 0, rest = 0;
    const bool ok = EVP_CipherUpdate(c->cipher, out, &head, first, kChainBlock) == 1 &&
                    EVP_CipherUpdate(c->cipher, out + kChainBlock, &rest, in + kChainBlock, in_sz - kChainBlock) == 1 &&
                    head + rest == in_sz;
    OPENSSL_cleanse(first, sizeof first);
    return ok;
}

int Cipher(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz,
           unsigned char *out)
{
    EVP_CIPHER_CTX *e = ctx ? CipherFor(Of(ctx)) : nullptr;
    if (!e)
        return g_stock.cipher(StockOf(ctx), mode, key, key_sz, iv, in, in_sz, out);
    Context *c = Of(ctx);
    // The key schedule depends on the direction too: reused only for both.
    const bool same = c->cipherKey.Same(key, key_sz, mode);
    const bool wholeBlocks = in_sz >= kChainBlock && in_sz % kChainBlock == 0;
    const bool chain = same && mode == 1 && c->chains && c->chained && wholeBlocks;
    c->cipherKey.Forget();
    c->chained = false;
    if (chain) {
        if (!ContinueChain(c, iv, in, in_sz, out))
            return SQLITE_ERROR;
    } else {
        int written = 0, last = 0;
        if (EVP_CipherInit_ex2(e, nullptr, same ? nullptr : key, iv, mode, nullptr) != 1 ||
            EVP_CipherUpdate(e, out, &written, in, in_sz) != 1 || EVP_CipherFinal_ex(e, out + written, &last) != 1 ||
            written + last != in_sz)
            return SQLITE_ERROR;
    }
    c->cipherKey.Keep(key, key_sz, mode);
    if (mode == 1 && c->chains && wholeBlocks) {
        std::memcpy(c->chain, out + in_sz - kChainBlock, kChainBlock);
        c->chained = true;
    }
    return SQLITE_OK;
}

// HMAC-SHA1, as the library's, over both parts.
int Hmac(void *ctx, unsigned char *key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2, int in2_sz,
         unsigned char *out)
{
    EVP_MAC_CTX *m = ctx ? MacFor(Of(ctx)) : nullptr;
    if (!m)
        return g_stock.hmac(StockOf(ctx), key, key_sz, in, in_sz, in2, in2_sz, out);
    if (!in)
        return SQLITE_ERROR;
    Context *c = Of(ctx);
    const bool same = c->macKey.Same(key, key_sz, 0);
    c->macKey.Forget();
    size_t length = 0;
    if (EVP_MAC_init(m, same ? nullptr : key, same ? 0 : size_t(key_sz), nullptr) != 1)
        return SQLITE_ERROR;
    if (c->macSize == 0)
        c->macSize = EVP_MAC_CTX_get_mac_size(m);
    if (EVP_MAC_update(m, in, size_t(in_sz)) != 1 || EVP_MAC_update(m, in2, size_t(in2_sz)) != 1 ||
        EVP_MAC_final(m, out, &length, c->macSize) != 1)
        return SQLITE_ERROR;
    c->macKey.Keep(key, key_sz, 0);
    return SQLITE_OK;
}

// Bytes straight from the generator, drawn a block at a time; each byte
// is handed out once. (A connection must not be used on both sides of a
// fork, so its block is never shared.)
int Random(void *ctx, void *buffer, int length)
{
    if (!ctx || length < 0 || length > PageCipher::kRandomBlock / 4)
        return g_stock.random(StockOf(ctx), buffer, length);
    Context *c = Of(ctx);
    if (PageCipher::kRandomBlock - c->randomUsed < length) {
        c->randomUsed = PageCipher::kRandomBlock;
        if (RAND_bytes(c->random, PageCipher::kRandomBlock) != 1)
            return SQLITE_ERROR;
        c->randomUsed = 0;
    }
    unsigned char *slice = c->random + c->randomUsed;
    std::memcpy(buffer, slice, size_t(length));
    OPENSSL_cleanse(slice, size_t(length));
    c->randomUsed += length;
    return SQLITE_OK;
}

int CtxInit(void **ctx)
{
    auto *c = new (std::nothrow) Context;
    if (!c)
        return SQLITE_NOMEM;
    const int ret = g_stock.ctx_init(&c->stock);
    if (ret != SQLITE_OK) {
        delete c;
        return ret;
    }
    *ctx = c;
    return SQLITE_OK;
}

int CtxFree(void **ctx)
{
    Context *c = Of(*ctx);
    if (c) {
        g_stock.ctx_free(&c->stock);
        delete c;
    }
    *ctx = nullptr;
    return SQLITE_OK;
}

int CtxCopy(void *target, void *source)
{
    // The copy may name another cipher: its context is made again.
    Of(target)->DropCipher();
    return g_stock.ctx_copy(Of(target)->stock, Of(source)->stock);
}

int CtxCmp(void *c1, void *c2)
{
    return g_stock.ctx_cmp(Of(c1)->stock, Of(c2)->stock);
}

int SetCipher(void *ctx, const char *name)
{
    Of(ctx)->DropCipher();
    return g_stock.set_cipher(Of(ctx)->stock, name);
}

// The rest pass the stock context on.
int Activate(void *ctx)
{
    return g_stock.activate(StockOf(ctx));
}
int Deactivate(void *ctx)
{
    return g_stock.deactivate(StockOf(ctx));
}
const char *ProviderName(void *ctx)
{
    return g_stock.get_provider_name(StockOf(ctx));
}
int AddRandom(void *ctx, void *buffer, int length)
{
    return g_stock.add_random(StockOf(ctx), buffer, length);
}
int Kdf(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor, int key_sz,
        unsigned char *key)
{
    return g_stock.kdf(StockOf(ctx), pass, pass_sz, salt, salt_sz, workfactor, key_sz, key);
}
const char *GetCipher(void *ctx)
{
    return g_stock.get_cipher(StockOf(ctx));
}
int KeySize(void *ctx)
{
    return g_stock.get_key_sz(StockOf(ctx));
}
int IvSize(void *ctx)
{
    return g_stock.get_iv_sz(StockOf(ctx));
}
int BlockSize(void *ctx)
{
    return g_stock.get_block_sz(StockOf(ctx));
}
int HmacSize(void *ctx)
{
    return g_stock.get_hmac_sz(StockOf(ctx));
}
int FipsStatus(void *ctx)
{
    return g_stock.fips_status(StockOf(ctx));
}
const char *ProviderVersion(void *ctx)
{
    return g_stock.get_provider_version(StockOf(ctx));
}

} // namespace

bool PageCipher::IsInstalled()
{
    const Provider *p = sqlcipher_get_provider();
    return p && p->cipher == &Cipher;
}

bool PageCipher::Install()
{
    if (!LoadStock())
        return false;
    if (IsInstalled())
        return true;
    // The library frees the table it replaces, and this one when the last
    // keyed connection closes, with its own allocator.
    auto *p = static_cast<Provider *>(sqlcipher_malloc(int(sizeof(Provider))));
    if (!p)
        return false;
    *p = Provider{&Activate, &Deactivate, &ProviderName, &AddRandom, &Random,     &Hmac,           &Kdf,
                  &Cipher,   &SetCipher,  &GetCipher,    &KeySize,   &IvSize,     &BlockSize,      &HmacSize,
                  &CtxCopy,  &CtxCmp,     &CtxInit,      &CtxFree,   &FipsStatus, &ProviderVersion};
    sqlcipher_register_provider(p);
    return true;
}
