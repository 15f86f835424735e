// Sound channels: a new channel's defaults.
#include "sound/sound_channel.h"

#include "core/object_tree.h"

// Meant for a node without a channel: the old payload is overwritten, not deleted. DeleteSoundNode
// deletes the new one once its stop is done.
SoundChannel* CreateSoundChannel(ObjectNode* node)
{
    if (!node) return nullptr;
    SoundChannel* channel = NewZeroedRecord<SoundChannel>();
    if (!channel) return nullptr;
    channel->volume = 256;
    channel->fadeTo = 256;
    channel->baseVolume = 256;
    channel->pan = 256;
    channel->fadeFrom = 0;
    channel->enabled = 1;
    node->payload = channel;
    return channel;
}
