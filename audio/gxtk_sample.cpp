#include "audio/discarded_buffers.h"
#include "audio/gxtk_audio.h"

std::vector<unsigned>& DiscardedBuffers() {
  static std::vector<unsigned> buffers;
  return buffers;
}

gxtkSample::~gxtkSample() {
  for (unsigned b : {buffer, cleanBuffer})
    if (b != 0) DiscardedBuffers().push_back(b);
  for (unsigned b : chipBuffers)
    if (b != 0) DiscardedBuffers().push_back(b);
}

void gxtkSample::ReleaseBuffer() {
  for (unsigned* b : {&buffer, &cleanBuffer}) {
    if (*b != 0) DiscardedBuffers().push_back(*b);
    *b = 0;
  }
  for (unsigned& b : chipBuffers) {
    if (b != 0) DiscardedBuffers().push_back(b);
    b = 0;
  }
}
