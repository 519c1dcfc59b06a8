// CTime: a point in time in whole seconds since 1970-01-01 00:00 UTC.
// Calendar fields are read and built in local time unless a name says Gmt.
// The zero time (built by default, from 0 or from all-zero fields) means
// "never".
#pragma once

#include <cstdint>
#include <ctime>

#include "mivrel/String.h"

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

    CTime operator+(int64_t seconds) const { return CTime(m_time + seconds); }
    CTime operator-(int64_t seconds) const { return CTime(m_time - seconds); }
    int64_t operator-(const CTime& other) const { return m_time - other.m_time; }
    CTime& operator+=(int64_t seconds) { m_time += seconds; return *this; }
    CTime& operator-=(int64_t seconds) { m_time -= seconds; return *this; }
    friend auto operator<=>(const CTime&, const CTime&) = default;
    friend bool operator==(const CTime&, const CTime&) = default;

private:
    int64_t m_time = 0;
};
