/*
 * Enciphers a source of known length as whole blocks, chunk by chunk in one buffer. The size text
 * is checked against block 0 first, then the key is prepared and the layout computed. Each chunk
 * is filled from text, pool and source, enciphered in place and written before the next is begun,
 * so memory use does not grow with the length.
 */
#include "hdr_block.h"
#include "block_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>

#include "aes_wrap.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"

namespace {

constexpr char size_text_head[] = "si3:";

// A length of 99 gives "si3:99 ", 7 bytes. snprintf returns the full length needed even if cap
// cuts the text, so callers can compare the result with the block size.
int size_text(std::int64_t length, char* out, std::size_t cap) {
  return std::snprintf(out, cap, "%s%lld ", size_text_head, static_cast<long long>(length));
}

}  // namespace

bool hdr_block_size_fits(std::int64_t length, int half) {
  char text[block_size_text_max + 8];
  const int n = size_text(length, text, sizeof text);
  // The text must be shorter than the block: 7 bytes fit a block of 8, but 8 bytes do not.
  return n > 0 && n < 2 * half;
}

bool hdr_block_encipher(const block_run& run, pool_tap& pool, hdr_source& src,
                        std::int64_t length, hdr_sink& sink, cipher_progress& gauge) {
  const int blk = 2 * run.half;
  char text[block_size_text_max + 8];
  const int text_len = size_text(length, text, sizeof text);
  if (text_len < 0 || text_len >= blk) {
    news_message(_("File too large for this cipher!\nAborting."));
    return false;
  }
  block_detail::block_key key;
  if (!key.prepare(run, true)) return false;
  block_detail::block_engine engine(run, key, true);

  const block_layout lay = block_layout_for(length, blk);
  gauge.set_last(lay.blocks - 1);
  const std::size_t ub = std::size_t(blk);
  const std::size_t per_chunk = block_detail::chunk_blocks_for(ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;

  const std::int64_t L = text_len;
  for (std::int64_t i = 0; i < lay.blocks;) {
    const std::size_t nb =
        std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    // The chunk covers stream positions a to b - 1, and p - a is the place in the buffer. If the
    // text has 7 bytes and pad is 29, positions 0 to 6 are text, 7 to 28 pool bytes, and data
    // starts at 29. Later chunks skip the parts already passed.
    const std::int64_t a = i * blk;
    const std::int64_t b = a + std::int64_t(nb) * blk;
    std::uint8_t* c = chunk.data();
    // Size text, pool bytes below pad, then the data: positions count
    // across the whole plain stream.
    for (std::int64_t p = a; p < std::min(b, L); ++p) c[p - a] = std::uint8_t(text[p]);
    for (std::int64_t p = std::max(a, L); p < std::min(b, lay.pad); ++p)
      if (!pool.next_byte(c[p - a])) return false;
    const std::int64_t data_from = std::max(a, lay.pad);
    if (data_from < b && !src.read(c + (data_from - a), std::size_t(b - data_from))) return false;
    for (std::size_t k = 0; k < nb; ++k)
      if (i + std::int64_t(k) >= 1) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!sink.write(c, nb * ub)) return false;
    i += std::int64_t(nb);
  }
  return true;
}
