#include "block_cipher.h"
#include "block_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>
#include <wx/translation.h>

#include "aes_wrap.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"

namespace {

using block_detail::block_engine;
using block_detail::block_key;
using block_detail::chunk_blocks_for;

// "aes" writes at most ten size digits: the size text then leaves the first
// block at least one byte of padding.
constexpr char size_text_head[] = "si3:";
constexpr int size_text_head_len = 4;


// Parses "si3:" and a decimal 64-bit number (as %lld reads it: blanks, an
// optional sign, digits) within the block. end gets the index after the
// digits.
bool parse_size_text(const std::uint8_t* p, std::size_t len, std::int64_t& size,
                     std::size_t& end) {
  if (len < std::size_t(size_text_head_len) ||
      std::memcmp(p, size_text_head, std::size_t(size_text_head_len)) != 0)
    return false;
  std::size_t i = std::size_t(size_text_head_len);
  while (i < len && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < len && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const std::size_t first = i;
  // Accumulated as a negative number so that the most negative value fits.
  std::int64_t v = 0;
  bool overflow = false;
  for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i) {
    const int d = p[i] - '0';
    if (v < (INT64_MIN + d) / 10) overflow = true;
    else v = v * 10 - d;
  }
  if (i == first || overflow) return false;
  if (!negative) {
    if (v == INT64_MIN) return false;
    v = -v;
  }
  size = v;
  end = i;
  return true;
}

}  // namespace

block_layout block_layout_for(std::int64_t size, int blk) {
  const std::int64_t b = blk;
  const std::int64_t blocks = (size + block_min_padding + b - 1) / b;
  return {blocks, blocks * b - size};
}

std::int64_t block_pad_draws(std::int64_t size, int blk) {
  char text[block_size_text_max + 8];
  const int text_len = std::snprintf(text, sizeof text, "%s%lld ", size_text_head,
                                     static_cast<long long>(size));
  // Refused before any draw (see block_encipher).
  if (text_len < 0 || text_len >= blk) return 0;
  const block_layout lay = block_layout_for(size, blk);
  return std::max<std::int64_t>(0, lay.pad - std::int64_t(text_len));
}

bool block_encipher(const block_run& run, pool_tap& pool, cipher_input& in,
                    const std::string& out_path) {
  staged_output out;
  if (!out.open(out_path)) return false;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), run.progress);

  const int blk = 2 * run.half;
  const std::int64_t size = in.length();
  const block_layout lay = block_layout_for(size, blk);
  char text[block_size_text_max + 8];
  const int text_len = std::snprintf(text, sizeof text, "%s%lld ", size_text_head,
                                     static_cast<long long>(size));
  // The size text must leave the first block room; only "aes" (16-byte
  // blocks) can meet a size this long: ten digits or more.
  if (text_len < 0 || text_len >= blk) {
    news_message(_("File too large for this cipher!\nAborting."));
    return false;
  }

  block_key key;
  if (!key.prepare(run, true)) return false;
  block_engine engine(run, key, true);
  gauge.set_last(lay.blocks - 1);

  const std::size_t ub = std::size_t(blk);
  const std::size_t per_chunk = chunk_blocks_for(ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;

  const std::int64_t L = text_len;
  for (std::int64_t i = 0; i < lay.blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    const std::int64_t a = i * blk;
    const std::int64_t b = a + std::int64_t(nb) * blk;
    std::uint8_t* c = chunk.data();
    // Size text, then pool bytes below pad, then the file's bytes: the
    // positions count across the whole plain stream.
    for (std::int64_t p = a; p < std::min(b, L); ++p) c[p - a] = std::uint8_t(text[p]);
    for (std::int64_t p = std::max(a, L); p < std::min(b, lay.pad); ++p)
      if (!pool.next_byte(c[p - a])) return false;
    const std::int64_t data_from = std::max(a, lay.pad);
    if (data_from < b && !in.read_exact(c + (data_from - a), std::size_t(b - data_from))) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k)
      if (i + std::int64_t(k) >= 1) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!out.write(c, nb * ub)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (!out.commit()) {
    report_write_failure();
    return false;
  }
  return true;
}

bool block_decipher(const block_run& run, cipher_input& in, std::int64_t offset,
                    const std::string& out_path) {
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), run.progress);
  block_key key;
  if (!key.prepare(run, false)) return false;
  block_engine engine(run, key, false);

  const int blk = 2 * run.half;
  const std::size_t ub = std::size_t(blk);
  const std::int64_t available = in.length() - offset;
  const std::size_t per_chunk = chunk_blocks_for(ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;
  std::uint8_t* c = chunk.data();

  if (available < blk) {
    news_message(_("Could not decipher file"));
    return false;
  }
  if (!in.read_exact(c, ub)) {
    report_read_failure();
    return false;
  }
  if (!engine.run(c, 1)) return false;
  std::int64_t size = 0;
  std::size_t text_end = 0;
  if (!parse_size_text(c, ub, size, text_end) || size < 0) {
    news_message(_("Could not decipher file"));
    return false;
  }
  // The size must fit the body that is there: n whole blocks after the
  // offset, its size text inside the padding.
  const block_layout lay =
      size <= available - block_min_padding ? block_layout_for(size, blk) : block_layout{-1, 0};
  if (lay.blocks < 1 || lay.blocks > available / blk || std::int64_t(text_end) > lay.pad) {
    news_message(_("Could not decipher file\nthe cipher file is truncated or damaged"));
    return false;
  }

  staged_output out;
  if (!out.open(out_path)) return false;
  gauge.set_last(lay.blocks - 1);

  // Writes the plain bytes of the stream positions [a, a + len) that lie at
  // or after pad.
  auto emit = [&](const std::uint8_t* p, std::int64_t a, std::size_t len) {
    const std::int64_t from = std::max(a, lay.pad);
    const std::int64_t to = a + std::int64_t(len);
    if (from >= to) return true;
    return out.write(p + (from - a), std::size_t(to - from));
  };
  if (!emit(c, 0, ub)) {
    report_write_failure();
    return false;
  }
  for (std::int64_t i = 1; i < lay.blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    if (!in.read_exact(c, nb * ub)) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!emit(c, i * blk, nb * ub)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (!out.commit()) {
    report_write_failure();
    return false;
  }
  return true;
}
