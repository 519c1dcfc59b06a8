// The desktop's audio output through Qt Multimedia's audio sink.
#pragma once

namespace nubraui::audio {

// Makes the default audio device the output of OpenOutput.
void InstallQtAudioOutput();

} // namespace nubraui::audio
