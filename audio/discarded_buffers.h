// OpenAL buffers of released samples that still wait for deletion. A buffer
// that is still attached to a source cannot be deleted yet, so the audio
// device retries on its next flush. Main thread only.
#pragma once

#include <vector>

std::vector<unsigned>& DiscardedBuffers();
