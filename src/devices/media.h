#pragma once

namespace mv {

class MediaModule;

// The media module (sound and camera, modules/mediamodule.h), loaded at the first call; null when
// it cannot be loaded (the reason is logged), and then sounds are silent and no camera is found.
MediaModule *Media();

} // namespace mv
