// Page encryption of the keyed task databases. The library's own page
// functions make a cipher context, an HMAC context and a random draw for
// every page they encrypt; saving thousands of rows spends a third of its
// time there. Install puts functions in their place that keep one cipher
// and one HMAC context per connection and draw the random bytes of the
// pages (each page's IV and padding) from the generator in blocks. The
// cipher, the HMAC, the key derivation and the file are the same as
// before: files written either way read back either way.
// Thread contract: call Install with no other thread opening a keyed
// database or closing the last one (the manager's lock held; the worker of
// a rewrite closes the old file while the fresh one stays keyed). It holds
// for the connections keyed after it, until the last keyed connection of
// the process closes; so call it before every key.
#pragma once

class PageCipher {
public:
    // False when the library's provider table is not the one these
    // functions were made for; the library's own functions stay in use.
    static bool Install();
    // Whether the connections keyed from now on use these functions.
    static bool IsInstalled();
    // Bytes of random drawn from the generator at once, per connection.
    static constexpr int kRandomBlock = 4096;
};
