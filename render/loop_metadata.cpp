/*
 * Adds a loop's start and length to audio files by a different route for each format.
 * AddLoopComments picks the route by type: FLAC goes through libFLAC's metadata chain, while Ogg
 * Vorbis is read into memory, split into pages, given a new comment header and written back over
 * the same path. SetWavLoop instead works on a handle still open for writing. Both comment routes
 * append their tags, so tags already in the file stay.
 */
#include "render/loop_metadata.h"

#include <FLAC/metadata.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool AddFlacComments(const std::string& path, const LoopPoints& loop, std::string* error) {
  FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
  if (!chain) return *error = "out of memory", false;
  bool ok = FLAC__metadata_chain_read(chain, path.c_str());
  FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
  FLAC__StreamMetadata* comments = nullptr;
  if (ok && it) {
    FLAC__metadata_iterator_init(it, chain);
    do {
      if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
        comments = FLAC__metadata_iterator_get_block(it);
    } while (!comments && FLAC__metadata_iterator_next(it));
    if (!comments) {
      comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
      // The search left the iterator on the last block, so it is set back to the first before
      // inserting. Once inserted, the new block belongs to the chain, which frees it.
      FLAC__metadata_iterator_init(it, chain);  // the stream info block comes first
      ok = comments && FLAC__metadata_iterator_insert_block_after(it, comments);
    }
  }
  const std::string values[][2] = {{"LOOPSTART", std::to_string(loop.start)},
                                   {"LOOPLENGTH", std::to_string(loop.length)}};
  for (const auto& pair : values) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    // libFLAC allocates the entry's text, and the false passed to the append hands that memory to
    // the block instead of copying it, so it must not be freed here. Once one step fails, ok skips
    // the rest.
    ok = ok && comments &&
         FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, pair[0].c_str(),
                                                                        pair[1].c_str()) &&
         FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
  }
  ok = ok && FLAC__metadata_chain_write(chain, true, false);
  if (!ok) *error = FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)];
  if (it) FLAC__metadata_iterator_delete(it);
  FLAC__metadata_chain_delete(chain);
  return ok;
}

void PutLe32(unsigned char* at, uint32_t value) {
  // Lowest byte first, whatever the machine's byte order: 300 becomes 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Rebuilds the stream's header pages with the comment packet extended and
// renumbers the audio pages after them; the audio itself is copied as it is.
bool AddOggComments(const std::string& path, const LoopPoints& loop, std::string* error) {
  // The whole file is held in memory because the same path is truncated and rewritten at the end.
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return *error = "cannot read the file back", false;
  }
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));

  ogg_stream_state in, out;
  bool streams = false;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  std::vector<std::vector<unsigned char>> headers;
  std::string audio;  // the pages after the headers, renumbered
  bool ok = true;
  int serial = 0;
  long nextPage = 0;
  ogg_page page;
  while (ok && ogg_sync_pageout(&sync, &page) == 1) {
    if (!streams) {
      serial = ogg_page_serialno(&page);
      ogg_stream_init(&in, serial);
      ogg_stream_init(&out, serial);
      streams = true;
    }
    if (headers.size() < 3) {
      ogg_stream_pagein(&in, &page);
      ogg_packet packet;
      while (headers.size() < 3 && ogg_stream_packetout(&in, &packet) == 1) {
        ok = ok && vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
        // The packet's bytes lie in the stream's own buffer, which later calls may reuse, so each
        // header is copied. Headers can span pages, so collecting all three may take several
        // rounds of the outer loop.
        headers.emplace_back(packet.packet, packet.packet + packet.bytes);
      }
      if (ok && headers.size() == 3) {
        vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(loop.start).c_str());
        vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(loop.length).c_str());
        ogg_packet fresh;
        // libvorbis allocates the new packet's data, which ogg_packet_clear frees once the pages
        // are built.
        vorbis_commentheader_out(&comment, &fresh);
        ogg_packet packets[3];
        for (int i = 0; i < 3; ++i) {
          packets[i] = {};
          packets[i].packet = i == 1 ? fresh.packet : headers[static_cast<size_t>(i)].data();
          packets[i].bytes =
              i == 1 ? fresh.bytes : static_cast<long>(headers[static_cast<size_t>(i)].size());
          packets[i].b_o_s = i == 0;
          packets[i].packetno = i;
        }
        std::string head;
        ogg_page outPage;
        ogg_stream_packetin(&out, &packets[0]);
        // Flushing now forces the first header onto a page of its own, as Ogg Vorbis requires. The
        // flush after the other two closes their last page, so that audio starts on a fresh one.
        while (ogg_stream_flush(&out, &outPage)) {
          head.append(reinterpret_cast<char*>(outPage.header),
                      static_cast<size_t>(outPage.header_len));
          head.append(reinterpret_cast<char*>(outPage.body), static_cast<size_t>(outPage.body_len));
        }
        ogg_stream_packetin(&out, &packets[1]);
        ogg_stream_packetin(&out, &packets[2]);
        while (ogg_stream_flush(&out, &outPage)) {
          head.append(reinterpret_cast<char*>(outPage.header),
                      static_cast<size_t>(outPage.header_len));
          head.append(reinterpret_cast<char*>(outPage.body), static_cast<size_t>(outPage.body_len));
        }
        // With headers on pages 0 to 2, the first audio page becomes number 3.
        nextPage = out.pageno;
        ogg_packet_clear(&fresh);
        audio = head;
      }
      continue;
    }
    // Bytes 18 to 21 of an Ogg page header hold the page number. The checksum covers them, so it
    // must be computed after the change.
    PutLe32(page.header + 18, static_cast<uint32_t>(nextPage++));
    ogg_page_checksum_set(&page);
    audio.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
    audio.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
  }
  ok = ok && headers.size() == 3;
  if (streams) {
    ogg_stream_clear(&in);
    ogg_stream_clear(&out);
  }
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  ogg_sync_clear(&sync);
  // Returning here leaves the file as it was, because it has not yet been opened for writing.
  if (!ok) return *error = "the Ogg Vorbis file's headers cannot be read back", false;
  std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
  outFile.write(audio.data(), static_cast<std::streamsize>(audio.size()));
  // Closing first lets a failed flush show in the stream's state before it is tested.
  outFile.close();
  if (!outFile) return *error = "cannot write the loop comments", false;
  return true;
}

}  // namespace

bool SetWavLoop(SNDFILE* file, const LoopPoints& loop) {
  SF_INSTRUMENT instrument = {};
  instrument.basenote = 60;
  instrument.velocity_hi = 127;
  instrument.key_hi = 127;
  instrument.loop_count = 1;
  instrument.loops[0].mode = SF_LOOP_FORWARD;
  instrument.loops[0].start = static_cast<unsigned int>(loop.start);
  // One past the last frame: start 1000 and length 500 give 1500, while the loop's last frame is
  // 1499.
  instrument.loops[0].end = static_cast<unsigned int>(loop.start + loop.length);
  instrument.loops[0].count = 0;  // for ever
  return sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument)) == SF_TRUE;
}

bool AddLoopComments(const std::string& path, AudioFileType type, const LoopPoints& loop,
                     std::string* error) {
  if (type == AudioFileType::kFlac) return AddFlacComments(path, loop, error);
  if (type == AudioFileType::kOgg) return AddOggComments(path, loop, error);
  return true;
}
