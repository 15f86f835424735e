// Sound tree control: pausing and resuming channels and subtrees (a pause releases the output buffer and
// keeps the position), volumes through the tree, pan and frequency in output units, the fade update and
// the play-position tracking with loop counting. On the sound thread inside g_engineLock; results 0 or a
// negative sound error number unless said otherwise.
#pragma once
#include <cstdint>

struct ObjectNode;
struct SoundChannel;

// The whole sound tree is paused because of focus (set by the sound thread).
extern uint8_t g_soundFocusPaused;

int SetSoundTreePaused(ObjectNode* first, int flag);
int SetSoundSubtreePaused(ObjectNode* node, int flag);
int SetSoundNodePaused(ObjectNode* node, int flag);
int AreAncestorsEnabled(ObjectNode* node);
int IsAnyAncestorPaused(ObjectNode* node);
int PauseSoundChannel(ObjectNode* node);
int ResumeSoundChannel(ObjectNode* node);

int32_t EffectiveVolume(ObjectNode* node);
// 0..256 to 1/100 dB: -10000 for 0, else trunc(4000 * log10(v / 256)) within -10000..0.
int32_t VolumeToCentibels(int32_t v);
// 0..512 (256 centre) to -10000..10000; outside 0..512 is the centre.
int32_t PanToCentibels(int32_t p);
// 0..512 (256 native) to Hz for a sound of `rate` Hz; outside 0..512 is native.
uint32_t FrequencyToHz(int32_t f, uint32_t rate);
void SetChannelVolume(ObjectNode* node, int32_t v);
int ApplyChannelVolume(ObjectNode* node, int32_t v);
void ApplyVolumesBelow(ObjectNode* first);
int ApplySoundPan(SoundChannel* ch, int32_t p);
int ApplySoundFrequency(SoundChannel* ch, int32_t f);

int UpdateSoundFades(ObjectNode* first);
int UpdateSoundPositions(ObjectNode* first);

// The quit silencing: the node's output drops to its near-silent quit level and its state to unloaded.
void SilenceForQuit(ObjectNode* node);
// "Mute": a leaf's buffer to silence, a folder's subtree back to its effective volumes.
void MuteSoundNode(ObjectNode* node);

// A channel counts as paused when the script or the focus paused it or a pause released its buffers.
int ChannelCountsAsPaused(const SoundChannel* ch);
// A channel that counts as paused but still plays its buffer is paused properly: 0, or a pause's error.
int SettlePausedChannel(ObjectNode* node);
