// A live stage player as the filters see it when they make their script
// objects (FilterScriptPlayer): each call goes to the player's own.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/GraphicEffect.h"

template <class Player>
class StageFilterScripts : public FilterScriptPlayer
{
public:
    explicit StageFilterScripts(Player& player) : m_player(player) {}
    Atom CreateASObject(const char* className, long count, long long* arguments) override
    {
        // The empty slot and the arguments, as the player's atoms.
        std::vector<std::int64_t> atoms;
        for (long i = 0; arguments && i <= count; ++i)
            atoms.push_back(arguments[i]);
        return m_player.CreateASObject(className, count, arguments ? atoms.data() : nullptr);
    }
    Atom DoubleToAtom(double value) override { return m_player.DoubleToAtom(value); }
    Atom IntToAtom(long value) override { return m_player.IntToAtom(value); }
    Atom ColorToAtom(SRGB* color) override { return m_player.ColorToAtom(color); }
    Atom TransparencyToAtom(SRGB* color) override { return m_player.TransparencyToAtom(color); }
    Atom StringToAtom(const char* text, bool intern) override { return m_player.StringToAtom(text, intern); }
    Atom TrueAtom() override { return m_player.TrueAtom(); }
    Atom FalseAtom() override { return m_player.FalseAtom(); }

private:
    Player& m_player;
};
