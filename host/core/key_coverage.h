#pragma once
// How much of the picture a key took out, and a warning when that is nothing
// or everything: both look like "the effect does nothing" otherwise, and the
// cause (a key colour off the backdrop, a similarity too wide) is the key's.
#include <string>

#include "host/core/effect_session.h"
#include "host/core/image.h"

// The share of before's opacity gone in after (both premultiplied, one size),
// from 0 (nothing keyed) to 1 (all); transparent pixels of before do not count.
double KeyedOutShare(const Image& before, const Image& after);

// Empty when share is believable for a subject in front of a backdrop, else
// a warning that says what to change.
std::string KeyCoverageWarning(double share);

// The warning for the key of session's last frame, whose input was input;
// empty when the share is believable or the session keys nothing.
std::string KeyCoverageOfLastFrame(EffectSession& session, const Image& input);
