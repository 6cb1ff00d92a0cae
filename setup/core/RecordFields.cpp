// RecordFields: splitting records at commas and reading their numbers.
#include "RecordFields.h"

#include <utility>

#include "VariableTable.h"

// Splits the record's text at every comma; no expansion happens here, so a comma inside a
// variable's value would start a new field once expanded.
RecordFields::RecordFields(const std::string& record) : m_fields(split(record))
{
}

// Takes fields already split, as SetupContext::expandRecord hands them over after expanding each
// field on its own.
RecordFields::RecordFields(std::vector<std::string> fields) : m_fields(std::move(fields))
{
}

std::string RecordFields::next()
{
    // Past the last field the counter stops moving, so further calls keep returning empty text.
    return more() ? m_fields[m_next++] : std::string();
}

std::string RecordFields::field(std::size_t number) const
{
    return number >= 1 && number <= m_fields.size() ? m_fields[number - 1] : std::string();
}

// Every comma ends a field and the text after the last one is always kept, so "a,,b," gives four
// fields: "a", "", "b" and "", and an empty record gives one empty field.
std::vector<std::string> RecordFields::split(const std::string& record)
{
    std::vector<std::string> fields;
    std::size_t position = 0;
    for (;;) {
        std::size_t comma = record.find(',', position);
        if (comma == std::string::npos) {
            fields.push_back(record.substr(position));
            return fields;
        }
        fields.push_back(record.substr(position, comma - position));
        position = comma + 1;
    }
}

// The first field is read and dropped; the next two give the entry name and target path. Flags and
// rule go through textToInt even when the record has only three fields, so they get whatever it
// makes of an empty text.
FileRecord FileRecord::parse(RecordFields fields)
{
    FileRecord file;
    if (fields.count() < 3)
        return file;
    file.valid = true;
    fields.next();
    file.entryName = fields.next();
    file.targetPath = fields.next();
    file.flags = textToInt(fields.next());
    file.rule = textToInt(fields.next());
    return file;
}

// Only the program is read unconditionally; each later field keeps its default when the record
// stops before it.
ProgramRecord ProgramRecord::parse(RecordFields fields)
{
    ProgramRecord program;
    program.program = fields.next();
    if (fields.more())
        program.arguments = fields.next();
    if (fields.more())
        program.third = fields.next();
    if (fields.more())
        program.show = textToInt(fields.next());
    if (fields.more())
        program.fifth = textToInt(fields.next());
    if (fields.more())
        program.noWait = textToInt(fields.next());
    if (fields.more())
        program.seventh = fields.next();
    return program;
}

std::string ProgramRecord::commandLine() const
{
    return program + " " + arguments;
}

bool ProgramRecord::startedDirectly() const
{
    // The search is case-sensitive and looks anywhere in the text, so "APP.EXE" goes to the shell.
    return program.find(".exe") != std::string::npos;
}

namespace {

// Gives -1 for anything but a hex digit, which is where dwordValueData stops reading.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four bytes binaryValueData splits tokens at.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// For example "a\b" is accepted, while "\a", "a\" and "a\\b" are not.
bool isKeyName(const std::string& name)
{
    if (name.empty() || name.front() == '\\' || name.back() == '\\')
        return false;
    return name.find("\\\\") == std::string::npos;
}

std::vector<unsigned char> binaryValueData(const std::string& text)
{
    std::vector<unsigned char> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        // Only the low byte of each token's value is kept, so a token worth 0x1AB adds 0xAB.
        bytes.push_back(static_cast<unsigned char>(textToUnsigned(text.substr(i, end - i), 16) & 0xFF));
        i = end;
    }
    return bytes;
}

// Digits are read up to the first non-hex character, so "12zz" gives 0x12 and an empty text gives
// 0.
std::uint32_t dwordValueData(const std::string& text)
{
    std::size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        i = 2;
    std::uint64_t value = 0;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<unsigned>(hexDigit(text[i]));
        // Checked after each digit, so the 64-bit sum cannot wrap: "100000000" (nine digits) gives
        // FFFFFFFF.
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}
