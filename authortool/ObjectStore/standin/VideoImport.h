// The least of the video import that embedded video keeps: posters and frame
// pictures are not made yet (items carry no poster; instances draw their
// placeholder box), and the player an instance may own.
#pragma once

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

    // Gives the item its poster (none for now).
    static void CreatePoster(CMediaVideoStream* item);
    // Prepares the instance's frame picture for a video frame (none for now).
    static void CreateInstancePoster(CPicVideoStream* instance, int frame);
};
