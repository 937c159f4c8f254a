#include "Scenes/AccountMessages.h"

namespace accountmsg {

void wipe(void* bytes, std::size_t size) {
    // Through a volatile pointer: a store to memory that is about to be freed
    // is otherwise fair game for the optimiser.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (size--) *p++ = 0;
}

void wipe(std::string& text) {
    if (!text.empty()) wipe(&text[0], text.size());
    text.clear();
}

void wipeAndRelease(engine::ByteBuffer*& buffer) {
    if (!buffer) return;
    wipe(buffer->mutableBytes(), buffer->length());
    buffer->release();
    buffer = nullptr;
}

void sendAndWipe(engine::ByteBuffer* body, long tag) {
    if (!body) return;
    coreframework::CFNetwork::sharedNetwork()->sendMessage(body, tag);
    wipe(body->mutableBytes(), body->length());
}

}  // namespace accountmsg
