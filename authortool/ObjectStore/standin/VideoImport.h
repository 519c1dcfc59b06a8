// The least of the video import that embedded video keeps: posters and frame
// pictures are not made yet (items carry no poster; instances draw their
// placeholder box), and the player an instance may own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMediaVideoStream;
class CPicVideoStream;

class CVideoImport
{
public:
    // The importer's frame decoder, owned by a video instance.
    class BasePlayer
    {
    public:
        virtual ~BasePlayer() = default;
    };

    // Converts 16-bit mono samples from one rate to another (linear
    // interpolation).
    class Resampler
    {
    public:
        Resampler(int fromRate, int toRate) : m_from(fromRate), m_to(toRate) {}
        std::vector<int16_t> Convert(const int16_t* samples, size_t count) const;

    private:
        int m_from;
        int m_to;
    };

    // Gives the item its poster (none for now).
    static void CreatePoster(CMediaVideoStream* item);
    // Prepares the instance's frame picture for a video frame (none for now).
    static void CreateInstancePoster(CPicVideoStream* instance, int frame);
};
