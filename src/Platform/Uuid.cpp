/*
 * Makes random UUIDs and converts between 16 bytes and 36-character hyphenated text. random fills
 * the bytes from a per-thread 64-bit generator, seeded once per thread from random_device, then
 * stamps the version and variant bits. parse reads either case; string writes upper case; isNil
 * tests for all zero bytes.
 */
#include "Platform/Uuid.h"

#include <random>

Uuid Uuid::random()
{
    thread_local std::mt19937_64 engine { std::random_device {}() };
    Uuid u;
    // Two 64-bit draws fill the 16 bytes, lowest byte of each draw first.
    for (size_t i = 0; i < u.bytes_.size(); i += 8) {
        const uint64_t r = engine();
        for (size_t k = 0; k < 8; ++k)
            u.bytes_[i + k] = uint8_t(r >> (8 * k));
    }
    // Version 4 goes in the high nibble of byte 6, and variant bits 10 in the top of byte 8.
    u.bytes_[6] = uint8_t((u.bytes_[6] & 0x0F) | 0x40);
    u.bytes_[8] = uint8_t((u.bytes_[8] & 0x3F) | 0x80);
    return u;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid u;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        // Hyphens sit at offsets 8, 13, 18 and 23, giving 8-4-4-4-12. With the length fixed at 36,
        // exactly 32 digit pairs remain; no pair straddles a hyphen, so text[i + 1] stays in range
        // and byte never passes 15.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        u.bytes_[byte++] = uint8_t(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::string() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // A hyphen goes before bytes 4, 6, 8 and 10, matching the groups parse expects.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s.push_back('-');
        s.push_back(digits[bytes_[i] >> 4]);
        s.push_back(digits[bytes_[i] & 0xF]);
    }
    return s;
}

bool Uuid::isNil() const
{
    for (uint8_t b : bytes_)
        if (b != 0)
            return false;
    return true;
}
