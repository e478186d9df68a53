/*
 * Queues a sample's OpenAL buffers on one shared list instead of deleting them at once, since
 * OpenAL refuses to delete a buffer that a source still holds.
 */
#include "audio/discarded_buffers.h"
#include "audio/gxtk_audio.h"

std::vector<unsigned>& DiscardedBuffers() {
  static std::vector<unsigned> buffers;
  return buffers;
}

gxtkSample::~gxtkSample() {
  if (buffer != 0) DiscardedBuffers().push_back(buffer);
  for (unsigned b : cleanBuffers)
    if (b != 0) DiscardedBuffers().push_back(b);
  for (unsigned b : chipBuffers)
    if (b != 0) DiscardedBuffers().push_back(b);
}

// Zeroing each name after queueing it keeps a second call or the destructor from queueing it
// twice.
void gxtkSample::ReleaseBuffer() {
  if (buffer != 0) DiscardedBuffers().push_back(buffer);
  buffer = 0;
  for (unsigned& b : cleanBuffers) {
    if (b != 0) DiscardedBuffers().push_back(b);
    b = 0;
  }
  for (unsigned& b : chipBuffers) {
    if (b != 0) DiscardedBuffers().push_back(b);
    b = 0;
  }
}
