#pragma once
// Whether the current context offers an extension. Walks the extension list:
// ask once, when resources are made, never in a frame.
namespace fx {

bool HasExtension(const char* name);

}  // namespace fx
