"""The facts of every charset that mail names, as data: one row per charset (CharsetId), and the
table of names that a charset is looked up by. make_charset_tables.py turns them into C++.

A Charset row holds:
  enumerator  its CharsetId, in the order of the enumeration
  name        its canonical name, for the two ids outside the name table (the others take the first
              name of their first row in NAME_ROWS)
  note        words for the enumeration's comment
  pages       the Windows ANSI code pages whose system charset it is (any other page is WINDOWS-1252)
  ascii       whether every byte below 128 is the ASCII character, both ways, in the built-in
              conversion and in iconv's, so that pure ASCII converts between two such charsets
              unchanged. Not so: the Unicode forms other than UTF-8, the ISO-646 variants, the 7-bit
              and stateful forms, the multi-byte sets that put a yen or won sign at the backslash,
              and the 8-bit sets that remap controls or punctuation (VISCII, TCVN, ARMSCII-8, the DOS
              page 864 with its own percent sign)
  form        the Unicode form the built-in conversion codes it in, when it is one (see FORMS)
  table       the maker of its 128-entry byte table, for the 8-bit charsets with one of their own;
              every other 8-bit charset is converted through the table of ISO-8859-1

The byte tables come from Python's codecs, except for two places where mail needs something else:
ISO-8859-7 is the 1987 edition, and Kamenicky is in no codec at all."""
import codecs

REPLACEMENT = 0xFFFD


def codec(name):
    """The code points of bytes 128 to 255 in Python's codec, U+FFFD where it defines none."""

    def make():
        table = []
        for byte in range(0x80, 0x100):
            try:
                text = bytes([byte]).decode(name)
            except UnicodeDecodeError:
                text = ''
            table.append(ord(text) if len(text) == 1 else REPLACEMENT)
        return table

    codecs.lookup(name)
    return make


# ISO-8859-7:2003 added the euro sign, the drachma sign and the ypogegrammeni, which Python's codec
# has; in the 1987 edition, the one mail is labelled with, those bytes are undefined.
ISO_8859_7_2003_ADDITIONS = (0xA4, 0xA5, 0xAA)


def ISO_8859_7_1987():
    table = codec('iso8859_7')()
    for byte in ISO_8859_7_2003_ADDITIONS:
        table[byte - 0x80] = REPLACEMENT
    return table


# Kamenicky (KEYBCS2, often called code page 895), bytes 0x80 to 0xAF, after the chart published
# with the Wikipedia article "Kamenický encoding". From 0xB0 on it keeps code page 437 unchanged.
KAMENICKY_80_AF = [
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D,  # 0x80
    0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,  # 0x88
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,  # 0x90
    0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,  # 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4,  # 0xA0
    0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,  # 0xA8
]


def KAMENICKY():
    return KAMENICKY_80_AF + codec('cp437')()[0xB0 - 0x80:]


# The Unicode forms: how the built-in conversion codes them, the bytes of a code unit, the byte
# order, and whether a byte order mark is honoured when decoding (and written when encoding).
FORMS = {
    'UTF-8': ('kUtf8', 1, 'kBig', False),
    'UTF-7': ('kUtf7', 1, 'kBig', False),  # RFC 2152
    'mUTF-7': ('kMutf7', 1, 'kBig', False),  # RFC 3501: "&" shifts, "," stands for "/", "&-" is "&"
    'UCS-2BE': ('kUnits', 2, 'kBig', False),
    'UCS-2LE': ('kUnits', 2, 'kLittle', False),
    'UCS-4BE': ('kUnits', 4, 'kBig', False),
    'UTF-16': ('kUnits', 2, 'kBig', True),  # without a mark: big endian
    'UTF-16LE': ('kUnits', 2, 'kLittle', False),
    'UTF-32': ('kUnits', 4, 'kBig', True),
}


class Charset:
    def __init__(self, enumerator, name=None, note=None, pages=(), ascii=False, form=None, table=None):
        assert form is None or form in FORMS, form
        self.enumerator = enumerator
        self.name = name
        self.note = note
        self.pages = pages
        self.ascii = ascii
        self.form = form
        self.table = table


# In the order of the enumeration.
CHARSETS = [
    Charset('kIso8859_1', pages=(28591, 20127, 437, 850), ascii=True),
    Charset('kUtf8', pages=(65001,), ascii=True, form='UTF-8'),
    Charset('kUcs2', form='UCS-2BE'),
    Charset('kUcs2Le', form='UCS-2LE'),
    Charset('kUcs4', form='UCS-4BE'),
    Charset('kUtf16', form='UTF-16'),
    Charset('kUtf16Le', form='UTF-16LE'),
    Charset('kUtf32', form='UTF-32'),
    Charset('kUtf7', pages=(65000,), form='UTF-7'),
    Charset('kC99'),
    Charset('kJava'),
    Charset('kIso8859_2', pages=(28592,), ascii=True, table=codec('iso8859_2')),
    Charset('kIso8859_3', pages=(28593,), ascii=True, table=codec('iso8859_3')),
    Charset('kIso8859_4', pages=(28594,), ascii=True, table=codec('iso8859_4')),
    Charset('kIso8859_5', pages=(28595,), ascii=True, table=codec('iso8859_5')),
    Charset('kIso8859_6', pages=(28596, 708), ascii=True, table=codec('iso8859_6')),
    Charset('kIso8859_7', pages=(28597,), ascii=True, table=ISO_8859_7_1987),
    Charset('kIso8859_8', pages=(28598, 38598), ascii=True, table=codec('iso8859_8')),
    Charset('kIso8859_9', pages=(28599,), ascii=True, table=codec('iso8859_9')),
    Charset('kIso8859_10', ascii=True, table=codec('iso8859_10')),
    Charset('kIso8859_13', ascii=True, table=codec('iso8859_13')),
    Charset('kIso8859_14', ascii=True, table=codec('iso8859_14')),
    # Code page 874 (Thai) is shown as ISO-8859-15, not as CP874, as the system has always done.
    Charset('kIso8859_15', pages=(28605, 874), ascii=True, table=codec('iso8859_15')),
    Charset('kIso8859_16', ascii=True),
    Charset('kKoi8R', pages=(20866,), ascii=True, table=codec('koi8_r')),
    Charset('kKoi8U', pages=(21866,), ascii=True),
    Charset('kKoi8Ru', ascii=True),
    Charset('kWindows1250', pages=(1250,), ascii=True, table=codec('cp1250')),
    Charset('kWindows1251', pages=(1251,), ascii=True, table=codec('cp1251')),
    Charset('kWindows1252', pages=(1252,), ascii=True, table=codec('cp1252')),
    Charset('kWindows1253', pages=(1253,), ascii=True, table=codec('cp1253')),
    Charset('kWindows1254', pages=(1254,), ascii=True, table=codec('cp1254')),
    Charset('kWindows1255', pages=(1255,), ascii=True, table=codec('cp1255')),
    Charset('kWindows1256', pages=(1256,), ascii=True, table=codec('cp1256')),
    Charset('kWindows1257', pages=(1257,), ascii=True, table=codec('cp1257')),
    Charset('kWindows1258', pages=(1258,), ascii=True, table=codec('cp1258')),
    Charset('kCp862', pages=(862,), ascii=True),
    Charset('kCp866', pages=(866,), ascii=True),
    Charset('kMac', pages=(10000,), ascii=True),
    Charset('kMacCentralEurope', pages=(10029,), ascii=True),
    Charset('kMacIceland', pages=(10079,), ascii=True),
    Charset('kMacCroatian', pages=(10082,), ascii=True),
    Charset('kMacRomania', pages=(10010,), ascii=True),
    Charset('kMacCyrillic', pages=(10007,), ascii=True),
    Charset('kMacUkraine', pages=(10017,), ascii=True),
    Charset('kMacGreek', pages=(10006,), ascii=True),
    Charset('kMacTurkish', pages=(10081,), ascii=True),
    Charset('kMacHebrew', pages=(10005,)),
    Charset('kMacArabic', pages=(10004,)),
    Charset('kMacThai', pages=(10021,)),
    Charset('kHpRoman8', ascii=True),
    Charset('kNextStep'),
    Charset('kArmscii8'),
    Charset('kGeorgianAcademy', ascii=True),
    Charset('kGeorgianPs', ascii=True),
    Charset('kKoi8T', ascii=True),
    Charset('kMuleLao1', ascii=True),
    Charset('kCp1133', ascii=True),
    Charset('kTis620', ascii=True),
    Charset('kCp874', ascii=True),
    Charset('kViscii'),
    Charset('kTcvn'),
    Charset('kIsoIr14'),
    Charset('kJisX0201_1976'),
    Charset('kIsoIr87', pages=(20932,)),
    Charset('kIsoIr159'),
    Charset('kCn'),
    Charset('kChinese'),
    Charset('kCnGbIsoIr165'),
    Charset('kIsoIr149'),
    Charset('kEucJp', pages=(51932,), ascii=True),
    Charset('kShiftJis'),
    Charset('kCp932', pages=(932,), ascii=True),
    Charset('kIso2022Jp', pages=(50220,)),
    Charset('kIso2022Jp1', pages=(50221,)),
    Charset('kIso2022Jp2', pages=(50222,)),
    Charset('kCnGb', pages=(20936, 51936), ascii=True),
    Charset('kCp936', pages=(936,), ascii=True),
    Charset('kGb18030', pages=(54936,), ascii=True),
    Charset('kIso2022Cn', pages=(50227,)),
    Charset('kIso2022CnExt', pages=(50229,)),
    Charset('kHz', pages=(52936,)),
    Charset('kEucTw', ascii=True),
    Charset('kBig5', ascii=True),
    Charset('kCp950', pages=(950,), ascii=True),
    Charset('kBig5Hkscs', ascii=True),
    Charset('kEucKr', pages=(51949,), ascii=True),
    Charset('kCp949', pages=(949,), ascii=True),
    Charset('kCp1361', pages=(1361,)),
    Charset('kIso2022Kr', pages=(50225,)),
    Charset('kCp737', pages=(737,), ascii=True),
    Charset('kCp775', pages=(775,), ascii=True),
    Charset('kCp852', pages=(852,), ascii=True, table=codec('cp852')),
    Charset('kCp853', ascii=True),
    Charset('kCp855', pages=(855,), ascii=True),
    Charset('kCp857', pages=(857,), ascii=True),
    Charset('kCp858', pages=(858,), ascii=True),
    Charset('kCp860', pages=(860,), ascii=True),
    Charset('kCp861', pages=(861,), ascii=True),
    Charset('kCp863', pages=(863,), ascii=True),
    Charset('kCp864', pages=(864,)),
    Charset('kCp865', pages=(865,), ascii=True),
    Charset('kCp869', pages=(869,), ascii=True),
    Charset('kCp1125', ascii=True),
    Charset('kCp895', name='CP-895', note='Kamenicky', pages=(895,), ascii=True, table=KAMENICKY),
    Charset('kMutf7', name='mUTF-7', note='the modified UTF-7 of IMAP folder names', form='mUTF-7'),
]

# The rows that a name is looked up in, in the order they are searched: the charset's enumerator
# and its names, blank-separated, the canonical name first. Rows that share an enumerator are one
# charset. The aliases are those of the IANA registry and of the C library's iconv; a name listed
# twice would be found in its first row only, so every name appears once.
NAME_ROWS = [
    ('kIso8859_1', 'ISO-8859-1 CP819 IBM819 ISO-IR-100 ISO8859-1 ISO_8859-1 ISO_8859-1:1987 L1 LATIN1 CSISOLATIN1'),
    ('kUtf8', 'UTF-8 UTF8 CSUTF8'),
    ('kUcs2', 'ISO-10646-UCS-2 UCS-2 CSUNICODE'),
    ('kUcs2', 'UCS-2BE UNICODE-1-1 UNICODEBIG CSUNICODE11'),
    ('kUcs2Le', 'UCS-2LE UNICODELITTLE'),
    ('kUcs4', 'ISO-10646-UCS-4 UCS-4 CSUCS4'),
    ('kUcs4', 'UCS-4BE'),
    ('kUcs2Le', 'UCS-4LE'),
    ('kUtf16', 'UTF-16 UTF16'),
    ('kUtf16', 'UTF-16BE UTF16BE'),
    ('kUtf16Le', 'UTF-16LE UTF16LE'),
    ('kUtf32', 'UTF-32 UTF32'),
    ('kUtf32', 'UTF-32BE UTF32BE'),
    ('kUtf32', 'UTF-32LE UTF32LE'),
    ('kUtf7', 'UNICODE-1-1-UTF-7 UTF-7 CSUNICODE11UTF7'),
    ('kC99', 'C99'),
    ('kJava', 'JAVA'),
    ('kIso8859_1', 'US-ASCII ANSI_X3.4-1968 ANSI_X3.4-1986 ASCII CP367 IBM367 ISO-IR-6 ISO646-US ISO_646.IRV:1991 US CSASCII'),
    ('kIso8859_2', 'ISO-8859-2 ISO-IR-101 ISO8859-2 ISO_8859-2 ISO_8859-2:1987 L2 LATIN2 CSISOLATIN2'),
    ('kIso8859_3', 'ISO-8859-3 ISO-IR-109 ISO8859-3 ISO_8859-3 ISO_8859-3:1988 L3 LATIN3 CSISOLATIN3'),
    ('kIso8859_4', 'ISO-8859-4 ISO-IR-110 ISO8859-4 ISO_8859-4 ISO_8859-4:1988 L4 LATIN4 CSISOLATIN4'),
    ('kIso8859_5', 'ISO-8859-5 CYRILLIC ISO-IR-144 ISO8859-5 ISO_8859-5 ISO_8859-5:1988 CSISOLATINCYRILLIC'),
    ('kIso8859_6', 'ISO-8859-6 ARABIC ASMO-708 ECMA-114 ISO-IR-127 ISO8859-6 ISO_8859-6 ISO_8859-6:1987 CSISOLATINARABIC'),
    ('kIso8859_7', 'ISO-8859-7 ECMA-118 ELOT_928 GREEK GREEK8 ISO-IR-126 ISO8859-7 ISO_8859-7 ISO_8859-7:1987 CSISOLATINGREEK'),
    ('kIso8859_8', 'ISO-8859-8 HEBREW ISO_8859-8 ISO-IR-138 ISO8859-8 ISO_8859-8:1988 CSISOLATINHEBREW ISO-8859-8-I'),
    ('kIso8859_9', 'ISO-8859-9 ISO-IR-148 ISO8859-9 ISO_8859-9 ISO_8859-9:1989 L5 LATIN5 CSISOLATIN5'),
    ('kIso8859_10', 'ISO-8859-10 ISO-IR-157 ISO8859-10 ISO_8859-10 ISO_8859-10:1992 L6 LATIN6 CSISOLATIN6'),
    ('kIso8859_13', 'ISO-8859-13 ISO-IR-179 ISO8859-13 ISO_8859-13 L7 LATIN7'),
    ('kIso8859_14', 'ISO-8859-14 ISO-CELTIC ISO-IR-199 ISO8859-14 ISO_8859-14 ISO_8859-14:1998 L8 LATIN8'),
    ('kIso8859_15', 'ISO-8859-15 ISO-IR-203 ISO8859-15 ISO_8859-15 ISO_8859-15:1998'),
    ('kIso8859_16', 'ISO-8859-16 ISO-IR-226 ISO8859-16 ISO_8859-16 ISO_8859-16:2000'),
    ('kKoi8R', 'KOI8-R CSKOI8R'),
    ('kKoi8U', 'KOI8-U KOI8U'),
    ('kKoi8Ru', 'KOI8-RU'),
    ('kWindows1250', 'WINDOWS-1250 CP1250 MS-EE'),
    ('kWindows1251', 'WINDOWS-1251 CP1251 MS-CYRL'),
    ('kWindows1252', 'WINDOWS-1252 CP1252 MS-ANSI'),
    ('kWindows1253', 'WINDOWS-1253 CP1253 MS-GREEK'),
    ('kWindows1254', 'WINDOWS-1254 CP1254 MS-TURK'),
    ('kWindows1255', 'WINDOWS-1255 CP1255 MS-HEBR'),
    ('kWindows1256', 'WINDOWS-1256 CP1256 MS-ARAB'),
    ('kWindows1257', 'WINDOWS-1257 CP1257 WINBALTRIM'),
    ('kWindows1258', 'WINDOWS-1258 CP1258'),
    ('kIso8859_1', '850 CP850 IBM850 CSPC850MULTILINGUAL'),
    ('kCp862', '862 CP862 IBM862 CSPC862LATINHEBREW'),
    ('kCp866', '866 CP866 IBM866 CSIBM866'),
    ('kMac', 'MAC MACINTOSH MACROMAN CSMACINTOSH'),
    ('kMacCentralEurope', 'MACCENTRALEUROPE MAC-CENTRALEUROPE'),
    ('kMacIceland', 'MACICELAND MAC-IS'),
    ('kMacCroatian', 'MACCROATIAN'),
    ('kMacRomania', 'MACROMANIA'),
    ('kMacCyrillic', 'MACCYRILLIC MAC-CYRILLIC'),
    ('kMacUkraine', 'MACUKRAINE MACUKRAINIAN'),
    ('kMacGreek', 'MACGREEK'),
    ('kMacTurkish', 'MACTURKISH'),
    ('kMacHebrew', 'MACHEBREW'),
    ('kMacArabic', 'MACARABIC'),
    ('kMacThai', 'MACTHAI'),
    ('kHpRoman8', 'HP-ROMAN8 R8 ROMAN8 CSHPROMAN8'),
    ('kNextStep', 'NEXTSTEP'),
    ('kArmscii8', 'ARMSCII-8 ARMSCII8'),
    ('kGeorgianAcademy', 'GEORGIAN-ACADEMY'),
    ('kGeorgianPs', 'GEORGIAN-PS'),
    ('kKoi8T', 'KOI8-T'),
    ('kMuleLao1', 'MULELAO-1'),
    ('kCp1133', 'CP1133 IBM-CP1133'),
    ('kTis620', 'TIS-620 TIS620 TIS620-0 TIS620.2529-1 TIS620.2533-0 ISO-IR-166'),
    ('kCp874', 'CP874 WINDOWS-874'),
    ('kViscii', 'VISCII VISCII1.1-1 CSVISCII'),
    ('kTcvn', 'TCVN TCVN-5712 TCVN5712-1 TCVN5712-1:1993'),
    ('kIsoIr14', 'ISO-IR-14 ISO646-JP JIS_C6220-1969-RO JP CSISO14JISC6220RO'),
    ('kJisX0201_1976', 'JISX0201-1976 JIS_X0201 X0201 CSHALFWIDTHKATAKANA'),
    ('kIsoIr87', 'ISO-IR-87 JIS0208 JIS_C6226-1983 JIS_X0208 JIS_X0208-1983 JIS_X0208-1990 X0208 CSISO87JISX0208'),
    ('kIsoIr159', 'ISO-IR-159 JIS_X0212 JIS_X0212-1990 JIS_X0212.1990-0 X0212 CSISO159JISX02121990'),
    ('kCn', 'CN GB_1988-80 ISO-IR-57 ISO646-CN CSISO57GB1988'),
    ('kChinese', 'CHINESE GB_2312-80 ISO-IR-58 CSISO58GB231280'),
    ('kCnGbIsoIr165', 'CN-GB-ISOIR165 ISO-IR-165'),
    ('kIsoIr149', 'ISO-IR-149 KOREAN KSC_5601 KS_C_5601-1987 KS_C_5601-1989 CSKSC56011987'),
    ('kEucJp', 'EUC-JP EUCJP UJIS EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE CSEUCPKDFMTJAPANESE'),
    ('kShiftJis', 'SHIFT-JIS SHIFT_JIS SJIS MS_KANJI CSSHIFTJIS'),
    ('kCp932', 'CP932 MS932 WINDOWS-31J CSWINDOWS31J'),
    ('kIso2022Jp', 'ISO-2022-JP ISO2022JP CSISO2022JP'),
    ('kIso2022Jp1', 'ISO-2022-JP-1'),
    ('kIso2022Jp2', 'ISO-2022-JP-2 ISO2022JP2 CSISO2022JP2'),
    ('kCnGb', 'CN-GB EUC-CN EUCCN GB2312 CSGB2312'),
    ('kCp936', 'CP936 GBK MS936 WINDOWS-936'),
    ('kGb18030', 'GB18030'),
    ('kIso2022Cn', 'ISO-2022-CN ISO2022CN CSISO2022CN'),
    ('kIso2022CnExt', 'ISO-2022-CN-EXT ISO2022CNEXT'),
    ('kHz', 'HZ HZ-GB-2312'),
    ('kEucTw', 'EUC-TW EUCTW CSEUCTW'),
    ('kBig5', 'BIG5 BIG-5 BIG-FIVE BIGFIVE CN-BIG5 CSBIG5'),
    ('kCp950', 'CP950'),
    ('kBig5Hkscs', 'BIG5-HKSCS BIG5HKSCS'),
    ('kEucKr', 'EUC-KR EUCKR CSEUCKR'),
    ('kCp949', 'CP949 UHC'),
    ('kCp1361', 'CP1361 JOHAB'),
    ('kIso2022Kr', 'ISO-2022-KR ISO2022KR CSISO2022KR'),
    ('kIso8859_1', '437 CP437 IBM437 CSPC8CODEPAGE437'),
    ('kCp737', 'CP737'),
    ('kCp775', 'CP775 IBM775 CSPC775BALTIC'),
    ('kCp852', '852 CP852 IBM852 CSPCP852'),
    ('kCp853', 'CP853'),
    ('kCp855', '855 CP855 IBM855 CSIBM855'),
    ('kCp857', '857 CP857 IBM857 CSIBM857'),
    ('kCp858', 'CP858 IBM858 CSPC858MULTILINGUAL'),
    ('kCp860', '860 CP860 IBM860 CSIBM860'),
    ('kCp861', '861 CP861 IBM861 CP-IS CSIBM861'),
    ('kCp863', '863 CP863 IBM863 CSIBM863'),
    ('kCp864', 'CP864 IBM864 CSIBM864'),
    ('kCp865', '865 CP865 IBM865 CSIBM865'),
    ('kCp869', '869 CP869 IBM869 CP-GR CSIBM869'),
    ('kCp1125', 'CP1125'),
]
