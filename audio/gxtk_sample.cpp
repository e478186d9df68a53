#include "audio/discarded_buffers.h"
#include "audio/gxtk_audio.h"

std::vector<unsigned>& DiscardedBuffers() {
  static std::vector<unsigned> buffers;
  return buffers;
}

gxtkSample::~gxtkSample() {
  if (buffer != 0) DiscardedBuffers().push_back(buffer);
}

void gxtkSample::ReleaseBuffer() {
  if (buffer != 0) DiscardedBuffers().push_back(buffer);
  buffer = 0;
}
