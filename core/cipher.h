#pragma once

// The reversible password cipher shared by Shopdesk and Fernwick: DES in electronic-codebook
// mode over the text's code page 936 (GBK) bytes, NUL-padded to whole 8-byte blocks, written as
// upper-case hex. The DES key is the first 8 GBK bytes of the key text, NUL-padded. Both
// functions are pure and safe on any thread; they show no messages, the caller does.

#include "core/result.h"

#include <QString>

// Fails when the text's last byte is NUL (the padding would swallow it) or when the text or the
// key text holds a character that code page 936 cannot write.
Result<QString> EncryptString(const QString &text, const QString &keyText);

// Accepts hex digits in either case; an odd last digit and a trailing partial block are ignored,
// and trailing NUL bytes are removed from the result.
Result<QString> DecryptString(const QString &hex, const QString &keyText);
