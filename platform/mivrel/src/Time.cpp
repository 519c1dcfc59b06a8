/*
 * Turns calendar fields into the seconds count in m_time and back, through the C library.
 * Construction runs from local fields to mktime; the getters go the other way through LocalField,
 * while formatting fills a std::tm in local or GMT form and hands it to FormatTm. A failed
 * conversion ends in 0, false or an empty string, with no exception raised here.
 */
#include "mivrel/Time.h"

#include <sys/time.h>

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // Six zero fields leave m_time as it was initialised; dst plays no part in the test.
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0)
        return;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = dst;
    // mktime reads the fields as local time and carries overflow: 30 February 2023 becomes 2 March
    // 2023.
    std::time_t v = std::mktime(&t);
    // The error value -1 is also the second before the epoch, so that moment becomes 0 too.
    m_time = v == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(v);
}

CTime::CTime(const SystemTime& f, int dst) : CTime(f.year, f.month, f.day, f.hour, f.minute, f.second, dst)
{
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<int64_t>(std::time(nullptr)));
}

bool CTime::GetLocalTm(std::tm& out) const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    return localtime_r(&t, &out) != nullptr;
}

bool CTime::GetGmtTm(std::tm& out) const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    return gmtime_r(&t, &out) != nullptr;
}

namespace {

// The member pointer picks the field and add shifts it to calendar numbering: tm_year 124 plus
// 1900 gives 2024.
int LocalField(int64_t time, int std::tm::*field, int add)
{
    std::tm t{};
    std::time_t v = static_cast<std::time_t>(time);
    if (!localtime_r(&v, &t))
        return 0;
    return t.*field + add;
}

CString FormatTm(const std::tm& t, const char16_t* format)
{
    if (!format || !*format)
        return CString();
    std::string f = mivrel::Utf16ToUtf8(format);
    char buf[512];
    // strftime returns 0 when text and terminator exceed 512 bytes, so longer output comes back
    // empty.
    size_t n = std::strftime(buf, sizeof buf, f.c_str(), &t);
    return CString::FromUtf8(std::string_view(buf, n));
}

} // namespace

int CTime::GetYear() const { return LocalField(m_time, &std::tm::tm_year, 1900); }
int CTime::GetMonth() const { return LocalField(m_time, &std::tm::tm_mon, 1); }
int CTime::GetDay() const { return LocalField(m_time, &std::tm::tm_mday, 0); }
int CTime::GetHour() const { return LocalField(m_time, &std::tm::tm_hour, 0); }
int CTime::GetMinute() const { return LocalField(m_time, &std::tm::tm_min, 0); }
int CTime::GetSecond() const { return LocalField(m_time, &std::tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return LocalField(m_time, &std::tm::tm_wday, 1); }

bool CTime::GetAsSystemTime(SystemTime& out) const
{
    std::tm t{};
    if (!GetLocalTm(t))
        return false;
    out.year = static_cast<uint16_t>(t.tm_year + 1900);
    out.month = static_cast<uint16_t>(t.tm_mon + 1);
    // Sunday stays 0 here, while GetDayOfWeek gives 1 for it.
    out.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    out.day = static_cast<uint16_t>(t.tm_mday);
    out.hour = static_cast<uint16_t>(t.tm_hour);
    out.minute = static_cast<uint16_t>(t.tm_min);
    out.second = static_cast<uint16_t>(t.tm_sec);
    out.milliseconds = 0;
    return true;
}

CString CTime::Format(const char16_t* format) const
{
    std::tm t{};
    if (!GetLocalTm(t))
        return CString();
    return FormatTm(t, format);
}

CString CTime::FormatGmt(const char16_t* format) const
{
    std::tm t{};
    if (!GetGmtTm(t))
        return CString();
    return FormatTm(t, format);
}
