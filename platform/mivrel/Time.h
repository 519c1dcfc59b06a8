// CTime: a point in time in whole seconds since 1970-01-01 00:00 UTC.
// Calendar fields are read and built in local time unless a name says Gmt.
// The zero time (built by default, from 0 or from all-zero fields) means
// "never".
#pragma once

#include <cstdint>
#include <ctime>

#include "mivrel/String.h"

// A length of time in whole seconds.
class CTimeSpan
{
public:
    CTimeSpan() = default;
    CTimeSpan(int64_t seconds) : m_span(seconds) {}
    CTimeSpan(int64_t days, int hours, int minutes, int seconds)
        : m_span(((days * 24 + hours) * 60 + minutes) * 60 + seconds)
    {
    }

    int64_t GetTimeSpan() const { return m_span; }
    int64_t GetDays() const { return m_span / 86400; }
    int64_t GetTotalHours() const { return m_span / 3600; }
    int64_t GetTotalMinutes() const { return m_span / 60; }
    int64_t GetTotalSeconds() const { return m_span; }
    int GetHours() const { return static_cast<int>(m_span / 3600 % 24); }
    int GetMinutes() const { return static_cast<int>(m_span / 60 % 60); }
    int GetSeconds() const { return static_cast<int>(m_span % 60); }

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_span + other.m_span); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_span - other.m_span); }
    friend auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;
    friend bool operator==(const CTimeSpan&, const CTimeSpan&) = default;

private:
    int64_t m_span = 0;
};

class CTime
{
public:
    // Calendar fields of a moment, as eight 16-bit values.
    struct SystemTime
    {
        uint16_t year;
        uint16_t month;      // 1 to 12
        uint16_t dayOfWeek;  // 0 Sunday
        uint16_t day;        // 1 to 31
        uint16_t hour;
        uint16_t minute;
        uint16_t second;
        uint16_t milliseconds;
    };

    CTime() = default;
    CTime(int64_t seconds) : m_time(seconds) {}
    // Local calendar fields; dst: 1 summer time, 0 standard, -1 decided by
    // the system. All-zero fields give the zero time.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    explicit CTime(const SystemTime& fields, int dst = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 Sunday to 7 Saturday

    bool GetLocalTm(std::tm& out) const;
    bool GetGmtTm(std::tm& out) const;
    bool GetAsSystemTime(SystemTime& out) const;

    // strftime-style formats of the local or UTC calendar fields.
    CString Format(const char16_t* format) const;
    CString FormatGmt(const char16_t* format) const;

    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTimeSpan operator-(const CTime& other) const { return CTimeSpan(m_time - other.m_time); }
    CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
    friend auto operator<=>(const CTime&, const CTime&) = default;
    friend bool operator==(const CTime&, const CTime&) = default;

private:
    int64_t m_time = 0;
};
