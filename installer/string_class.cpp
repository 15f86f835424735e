#include "installer/string_class.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "installer/sjis_text.h"

StringClass::StringClass() { Assign(""); }

StringClass::StringClass(const char* s) { Assign(s); }

StringClass::~StringClass() { std::free(data); }

int StringClass::Assign(const char* s)
{
    if (!s) s = "";
    size_t n = std::strlen(s);
    char* block = static_cast<char*>(std::calloc(n + 1, 1));
    if (!block) {
        Clear();
        return 0;
    }
    std::memcpy(block, s, n);
    std::free(data);
    data = block;
    UpdateCounts();
    return 1;
}

void StringClass::Clear()
{
    std::free(data);
    data = static_cast<char*>(std::calloc(1, 1));
    length = 0;
    count = 0;
}

int StringClass::Reserve(int n)
{
    if (n < length) n = length;
    char* block = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (!block) return 0;
    if (data) std::memcpy(block, data, size_t(length));
    std::free(data);
    data = block;
    return 1;
}

void StringClass::UpdateCounts()
{
    length = 0;
    count = 0;
    if (!data) return;
    length = int(std::strlen(data));
    for (int i = 0; i < length; i++) {
        if (IsSjisLeadByte(static_cast<unsigned char>(data[i])) && i + 1 < length) i++;
        count++;
    }
}

bool StringClass::IsInteger() const
{
    if (!data || length == 0) return false;
    for (int i = 0; i < length; i++) {
        char c = data[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && c == '-') continue;
        return false;
    }
    return true;
}

int StringClass::ToInt() const
{
    if (!data) return 0;
    const char* p = data;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    long long value = 0;  // magnitude, held just past INT_MAX's
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return value > INT_MAX ? INT_MIN : -int(value);
    return value > INT_MAX ? INT_MAX : int(value);
}

int StringClass::CharKindAt(int i) const
{
    if (!data || i < 0 || i > length) return 255;
    if (i == length) return 0;
    int k = 0;
    while (k < i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(data[k])) && k + 1 < length) {
            if (k + 1 == i) return 3;
            k += 2;
        } else {
            k++;
        }
    }
    return (IsSjisLeadByte(static_cast<unsigned char>(data[i])) && i + 1 < length) ? 2 : 1;
}
