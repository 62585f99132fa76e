' The library at the edges of its arguments: each row is an expression and what it gives, as
' "<TypeName> <value>" or "error <number> <description>".
Function Outcome(expression)
    On Error Resume Next
    Dim r
    r = Eval(expression)
    If Err.Number <> 0 Then
        Outcome = "error " & Err.Number & " " & Err.Description
    ElseIf IsArray(r) Then
        Outcome = "array " & UBound(r) & " " & Join(r, "|")
    Else
        Outcome = TypeName(r) & " " & r
    End If
End Function

Sub CheckRows(rows)
    Dim i
    For i = 0 To UBound(rows) Step 2
        Check Outcome(rows(i)), rows(i + 1), rows(i)
    Next
End Sub

Dim one(2), grid(1, 2), object, withDefault, plain
Set object = New RegExp
Class NumberByDefault
    Public Default Property Get Value
        Value = 42
    End Property
End Class
Class NoDefault
End Class
Set withDefault = New NumberByDefault
Set plain = New NoDefault

' A built-in's own error names the built-in; an error of an argument, raised before the call, and one
' of the text Eval runs do not.
CheckRows Array( _
    "LBound(5)", "error 13 Type mismatch: 'LBound'", "Mid(""abc"", 0)", "error 5 Invalid procedure call or argument: 'Mid'", _
    "Len(1 / 0)", "error 11 Division by zero", "Eval(""1 / 0"")", "error 11 Division by zero", _
    "Eval(""CLng(""""x"""")"")", "error 13 Type mismatch: 'CLng'")

' Conversions: the last value in range after rounding half to even, the first past it, text that is
' no number, Null and Empty.
CheckRows Array( _
    "CBool(""abc"")", "error 13 Type mismatch: 'CBool'", "CBool("""")", "error 13 Type mismatch: 'CBool'", _
    "CBool(""0"")", "Boolean False", "CBool(Null)", "error 94 Invalid use of Null: 'CBool'", "CBool(Empty)", "Boolean False", _
    "CByte(255.49)", "Byte 255", "CByte(254.5)", "Byte 254", "CByte(255.5)", "error 6 Overflow: 'CByte'", _
    "CByte(-0.5)", "Byte 0", "CByte(-0.51)", "error 6 Overflow: 'CByte'", "CByte(""256"")", "error 6 Overflow: 'CByte'", _
    "CByte("""")", "error 13 Type mismatch: 'CByte'", "CByte(Empty)", "Byte 0", _
    "CInt(32766.5)", "Integer 32766", "CInt(32767.5)", "error 6 Overflow: 'CInt'", _
    "CInt(-32768.5)", "Integer -32768", "CInt(-32768.51)", "error 6 Overflow: 'CInt'", _
    "CInt(1.5)", "Integer 2", "CInt(2.5)", "Integer 2", "CInt(-2.5)", "Integer -2", _
    "CInt("" 12 "")", "Integer 12", "CInt("""")", "error 13 Type mismatch: 'CInt'", "CInt(Empty)", "Integer 0", _
    "CLng(2147483646.5)", "Long 2147483646", "CLng(2147483647.5)", "error 6 Overflow: 'CLng'", _
    "CLng(-2147483648.5)", "Long -2147483648", "CLng(""abc"")", "error 13 Type mismatch: 'CLng'", _
    "CLng(Null)", "error 94 Invalid use of Null: 'CLng'", "CLng(Empty)", "Long 0", _
    "CCur(922337203685477)", "Currency 922337203685477", "CCur(922337203685477.5)", "Currency 922337203685477.5", _
    "CCur(922337203685478)", "error 6 Overflow: 'CCur'", "CCur(-922337203685477.5)", "Currency -922337203685477.5", _
    "CCur(-922337203685478)", "error 6 Overflow: 'CCur'", "CCur(""922337203685477"")", "Currency 922337203685477", _
    "CCur(1) * 922337203685477", "Currency 922337203685477", "CCur(0.03125)", "Currency 0.0312", _
    "CCur(0.09375)", "Currency 0.0938", "CCur(Null)", "error 94 Invalid use of Null: 'CCur'", "CCur(Empty)", "Currency 0", _
    "CSng(3.4E+38)", "Single 3.4E+38", "CSng(3.5E+38)", "error 6 Overflow: 'CSng'", "CSng(-3.5E+38)", "error 6 Overflow: 'CSng'", _
    "CSng(1E-50)", "Single 0", "CSng(""x"")", "error 13 Type mismatch: 'CSng'", "CSng(Null)", "error 94 Invalid use of Null: 'CSng'", _
    "CSng(0.001 * 0.001)", "Single 1E-06", "CSng(withDefault)", "Single 42", _
    "CDbl(""1.7e308"")", "Double 1.7E+308", "CDbl(""1.8e308"")", "error 6 Overflow: 'CDbl'", _
    "CDbl(""x"")", "error 13 Type mismatch: 'CDbl'", "CDbl(Empty)", "Double 0", _
    "CDate(2958465)", "Date 12/31/9999", "CDate(2958466)", "error 6 Overflow: 'CDate'", _
    "CDate(-657434)", "Date 1/1/100", "CDate(-657435)", "error 6 Overflow: 'CDate'", _
    "CDate(""abc"")", "error 13 Type mismatch: 'CDate'", "CDate("""")", "error 13 Type mismatch: 'CDate'", _
    "CDate(Null)", "error 94 Invalid use of Null: 'CDate'", "CDate(Empty)", "Date 12:00:00 AM", _
    "CInt()", "error 450 Wrong number of arguments or invalid property assignment: 'CInt'", _
    "CDate(1, 2)", "error 450 Wrong number of arguments or invalid property assignment: 'CDate'")

' Texts that are no numbers, the Boolean words among them, convert to no number; the words convert
' to a Boolean only.
Dim conversion, word
For Each conversion In Array("CByte", "CCur", "CDate", "CDbl", "CInt", "CLng", "CSng")
    For Each word In Array("""""", """TRUE""", """FALSE""", """#TRUE#""", """ #false# """)
        Check Outcome(conversion & "(" & word & ")"), "error 13 Type mismatch: '" & conversion & "'", conversion & "(" & word & ")"
    Next
Next
CheckRows Array( _
    "CBool(""TRUE"")", "Boolean True", "CBool("" #FALSE# "")", "Boolean False", "CBool(""#TRUE#"")", "Boolean True", _
    """True"" + 1", "error 13 Type mismatch", "CInt(""&hFFFF"")", "Integer -1")

' To Not, And, Or, Xor, Eqv and Imp (as to If) the Boolean words are Booleans; a numeric text is
' a number and any other text a Type mismatch.
CheckRows Array( _
    "Not ""#FALSE#""", "Boolean True", "Not "" True """, "Boolean False", "Not ""false""", "Boolean True", _
    """#TRUE#"" And ""False""", "Boolean False", """True"" Or False", "Boolean True", _
    """False"" Xor ""#true#""", "Boolean True", """True"" Eqv True", "Boolean True", """True"" Imp ""False""", "Boolean False", _
    """True"" And 6", "Integer 6", """False"" Or Null", "Null ", _
    "Not ""1""", "Long -2", """3"" And 5", "Long 1", _
    "Not ""abc""", "error 13 Type mismatch", """yes"" Or True", "error 13 Type mismatch", "Not """"", "error 13 Type mismatch")
Dim branch
If "#TRUE#" Then branch = "Then" Else branch = "Else"
Check branch, "Then", "If ""#TRUE#"""
If " #False# " Then branch = "Then" Else branch = "Else"
Check branch, "Else", "If "" #False# """

' Text functions: starts and lengths of zero, below zero and past the text, Null in each place.
CheckRows Array( _
    "Mid(""abc"", -1)", "error 5 Invalid procedure call or argument: 'Mid'", "Mid(""abc"", Empty)", "error 5 Invalid procedure call or argument: 'Mid'", _
    "Mid(""abc"", 4)", "String ", "Mid(""abc"", 5, 1)", "String ", "Mid(""abc"", 1, 0)", "String ", _
    "Mid(""abc"", Null)", "error 94 Invalid use of Null: 'Mid'", "Mid(""abc"", 1, Null)", "error 94 Invalid use of Null: 'Mid'", _
    "Mid(""abc"", , 1)", "error 5 Invalid procedure call or argument: 'Mid'", _
    "Mid(""abc"", 2, 100)", "String bc", "Mid(""abcdef"", 1.5, 2)", "String bc", "Mid(""abc"", 2.5)", "String bc", _
    "Left(""abc"", 0)", "String ", "Left(""abc"", 10)", "String abc", "Left(""abc"", 2.5)", "String ab", _
    "Left(""abc"", ""x"")", "error 13 Type mismatch: 'Left'", "Left(""abc"", 2147483648)", "error 6 Overflow: 'Left'", _
    "Right(""abc"", 0)", "String ", "Right(""abc"", 10)", "String abc", "Right(Null, 1)", "Null ", _
    "Right(""abc"", 2.5)", "String bc", _
    "InStr(0, ""abc"", ""b"")", "error 5 Invalid procedure call or argument: 'InStr'", _
    "InStr(-1, ""abc"", ""b"")", "error 5 Invalid procedure call or argument: 'InStr'", _
    "InStr(4, ""abc"", ""b"")", "Long 0", "InStr(3, ""abc"", """")", "Long 3", "InStr(4, ""abc"", """")", "Long 0", _
    "InStr("""", """")", "Long 0", "InStr(""abc"", """")", "Long 1", _
    "InStr(Null, ""a"")", "Null ", "InStr(""abc"", Null)", "Null ", "InStr(1, Null, ""b"")", "Null ", _
    "InStr(Null, ""abc"", ""b"")", "error 94 Invalid use of Null: 'InStr'", _
    "InStr(1, ""abc"", ""b"", -1)", "error 5 Invalid procedure call or argument: 'InStr'", _
    "InStrRev(""abcb"", ""b"", 0)", "error 5 Invalid procedure call or argument: 'InStrRev'", _
    "InStrRev(""abcb"", ""b"", -2)", "error 5 Invalid procedure call or argument: 'InStrRev'", _
    "InStrRev(""abcb"", ""b"", -1)", "Long 4", "InStrRev(""abcb"", ""b"", 3)", "Long 2", _
    "InStrRev(""abcb"", ""b"", 10)", "Long 0", "InStrRev(""abc"", """", 2)", "Long 2", "InStrRev("""", """")", "Long 0", _
    "InStrRev(Null, ""a"")", "Null ", "InStrRev(""abc"", Null)", "Null ", _
    "InStrRev(""abc"", ""b"", Null)", "error 94 Invalid use of Null: 'InStrRev'", _
    "Split(""a,b"", "","", 0)", "array -1 ", "Split(""a,b"", "","", -2)", "error 5 Invalid procedure call or argument: 'Split'", _
    "Split("""", "","")", "array -1 ", "Split(""a,b"", """")", "array 0 a,b", "Split(""a,b,c"", "","", 2)", "array 1 a|b,c", _
    "Split(""a,b,c"", "","", 5)", "array 2 a|b|c", "Split(Null)", "error 94 Invalid use of Null: 'Split'", _
    "Split(""a,b"", "","", Null)", "error 94 Invalid use of Null: 'Split'", _
    "Replace(""abc"", ""b"", ""x"", 0)", "error 5 Invalid procedure call or argument: 'Replace'", _
    "Replace(""abcb"", ""b"", ""x"", 1, -2)", "error 5 Invalid procedure call or argument: 'Replace'", _
    "Replace(""abc"", ""b"", ""x"", 4)", "String ", "Replace(""abcb"", ""b"", ""x"", 2)", "String xcx", _
    "Replace(""abc"", ""b"", ""x"", 1, 0)", "String abc", "Replace(""abcb"", ""b"", ""x"", 1, 1)", "String axcb", _
    "Replace(Null, ""a"", ""b"")", "error 94 Invalid use of Null: 'Replace'", "Replace(""abc"", Null, ""b"")", "error 94 Invalid use of Null: 'Replace'", _
    "Replace(""abc"", ""a"", Null)", "error 94 Invalid use of Null: 'Replace'", "Replace(""abc"", ""a"", ""b"", 1, Null)", "error 94 Invalid use of Null: 'Replace'", _
    "Space(-1)", "error 5 Invalid procedure call or argument: 'Space'", "Space(0)", "String ", _
    "Space(Null)", "error 94 Invalid use of Null: 'Space'", _
    "String(-1, ""a"")", "error 5 Invalid procedure call or argument: 'String'", "String(0, ""a"")", "String ", _
    "String(3, """")", "error 5 Invalid procedure call or argument: 'String'", "String(3, Null)", "Null ", _
    "String(Null, ""a"")", "Null ", "String(2, 321)", "String AA", "String(2.5, ""a"")", "String aa")

' Array bounds of what is no array, and of dimensions the array does not have.
CheckRows Array( _
    "UBound(5)", "error 13 Type mismatch: 'UBound'", "UBound(Null)", "error 13 Type mismatch: 'UBound'", _
    "UBound(Empty)", "error 13 Type mismatch: 'UBound'", "UBound(""abc"")", "error 13 Type mismatch: 'UBound'", _
    "LBound(object)", "error 13 Type mismatch: 'LBound'", _
    "UBound(one, 0)", "error 9 Subscript out of range: 'UBound'", "UBound(one, 2)", "error 9 Subscript out of range: 'UBound'", _
    "UBound(one, -1)", "error 9 Subscript out of range: 'UBound'", "UBound(one, 1.6)", "error 9 Subscript out of range: 'UBound'", _
    "UBound(one, ""x"")", "error 13 Type mismatch: 'UBound'", "UBound(one, Null)", "error 94 Invalid use of Null: 'UBound'", _
    "UBound(grid, 2)", "Long 2", "LBound(grid, 2)", "Long 0", "UBound(grid, 3)", "error 9 Subscript out of range: 'UBound'", _
    "LBound(grid, 0)", "error 9 Subscript out of range: 'LBound'", "UBound(Array())", "Long -1", "LBound(Array())", "Long 0")

' Mathematics and number text: Abs, Int, Fix, Round, Hex and Oct pass Null through; the functions
' of a number take no Null (94); a Single overflows past its range.
CheckRows Array( _
    "Abs(Null)", "Null ", _
    "Abs(Empty)", "Integer 0", _
    "Abs(True)", "Integer 1", _
    "Abs(""-2.5"")", "Double 2.5", _
    "Abs(CInt(-32768))", "Long 32768", _
    "Abs(""x"")", "error 13 Type mismatch: 'Abs'", _
    "Fix(Null)", "Null ", _
    "Fix(""2.5"")", "Double 2", _
    "Int(CCur(-1.5))", "Currency -2", _
    "Int(CSng(-1.5))", "Single -2", _
    "Int(""x"")", "error 13 Type mismatch: 'Int'", _
    "Atn(Null)", "error 94 Invalid use of Null: 'Atn'", _
    "Atn(Empty)", "Double 0", _
    "Atn(""x"")", "error 13 Type mismatch: 'Atn'", _
    "Cos(Null)", "error 94 Invalid use of Null: 'Cos'", _
    "Sin(Null)", "error 94 Invalid use of Null: 'Sin'", _
    "Tan(Null)", "error 94 Invalid use of Null: 'Tan'", _
    "Exp(Null)", "error 94 Invalid use of Null: 'Exp'", _
    "Exp(710)", "error 6 Overflow: 'Exp'", _
    "Log(Null)", "error 94 Invalid use of Null: 'Log'", _
    "Log(Empty)", "error 5 Invalid procedure call or argument: 'Log'", _
    "Log(0)", "error 5 Invalid procedure call or argument: 'Log'", _
    "Sqr(Null)", "error 94 Invalid use of Null: 'Sqr'", _
    "Sqr(""4"")", "Double 2", _
    "Sqr(-1)", "error 5 Invalid procedure call or argument: 'Sqr'", _
    "Sgn(Null)", "error 94 Invalid use of Null: 'Sgn'", _
    "Sgn(Empty)", "Integer 0", _
    "Sgn(""-3"")", "Integer -1", _
    "Sgn(""x"")", "error 13 Type mismatch: 'Sgn'", _
    "Round(Null)", "Null ", _
    "Round(2.5, Null)", "error 94 Invalid use of Null: 'Round'", _
    "Round(""x"")", "error 13 Type mismatch: 'Round'", _
    "Round(1.5, 2147483648)", "error 6 Overflow: 'Round'", _
    "Rnd(Null)", "error 94 Invalid use of Null: 'Rnd'", _
    "Rnd(""x"")", "error 13 Type mismatch: 'Rnd'", _
    "Rnd(-1)", "Single 0.224007", _
    "Rnd(-1E+40)", "error 6 Overflow: 'Rnd'", _
    "Rnd(1E+40)", "error 6 Overflow: 'Rnd'", _
    "Hex(Null)", "Null ", _
    "Hex(Empty)", "String 0", _
    "Hex(-1)", "String FFFF", _
    "Hex(-32769)", "String FFFF7FFF", _
    "Hex(2147483647.5)", "error 6 Overflow: 'Hex'", _
    "Hex(""x"")", "error 13 Type mismatch: 'Hex'", _
    "Oct(Null)", "Null ", _
    "Oct(-1)", "String 177777", _
    "Sqr()", "error 450 Wrong number of arguments or invalid property assignment: 'Sqr'", _
    "Rnd(1, 2)", "error 450 Wrong number of arguments or invalid property assignment: 'Rnd'")

' Characters and texts: Null passes through only where the function says so; ChrW takes one UTF-16
' code unit, signed or not.
CheckRows Array( _
    "Asc(Null)", "error 94 Invalid use of Null: 'Asc'", _
    "Asc(Empty)", "error 5 Invalid procedure call or argument: 'Asc'", _
    "Asc(123)", "Integer 49", _
    "AscB(Null)", "error 94 Invalid use of Null: 'AscB'", _
    "AscW(Null)", "error 94 Invalid use of Null: 'AscW'", _
    "AscW("""")", "error 5 Invalid procedure call or argument: 'AscW'", _
    "Chr(Null)", "error 94 Invalid use of Null: 'Chr'", _
    "Chr(-1)", "error 5 Invalid procedure call or argument: 'Chr'", _
    "Chr(""x"")", "error 13 Type mismatch: 'Chr'", _
    "Chr(65.5)", "String B", _
    "ChrB(Null)", "error 94 Invalid use of Null: 'ChrB'", _
    "ChrW(Null)", "error 94 Invalid use of Null: 'ChrW'", _
    "ChrW(-32769)", "error 5 Invalid procedure call or argument: 'ChrW'", _
    "ChrW(65536)", "error 5 Invalid procedure call or argument: 'ChrW'", _
    "AscW(ChrW(65535))", "Integer -1", _
    "ChrW(-1) = ChrW(65535)", "Boolean True", _
    "Len(Null)", "Null ", _
    "Len(Empty)", "Long 0", _
    "Len(123)", "Long 3", _
    "LCase(Null)", "Null ", _
    "UCase(Null)", "Null ", _
    "UCase(Empty)", "String ", _
    "LTrim(Null)", "Null ", _
    "RTrim(Null)", "Null ", _
    "Trim(Null)", "Null ", _
    "StrComp(Null, ""a"")", "Null ", _
    "StrComp(""a"", Null)", "Null ", _
    "StrComp(""a"", ""b"", Null)", "error 94 Invalid use of Null: 'StrComp'", _
    "StrComp(""a"", ""A"", 1)", "Integer 0", _
    "StrReverse(Null)", "error 94 Invalid use of Null: 'StrReverse'", _
    "StrReverse(123)", "String 321", _
    "Escape(Null)", "Null ", _
    "Unescape(Null)", "Null ", _
    "Join(Null)", "error 13 Type mismatch: 'Join'", _
    "Join(Array(""a"", ""b""), Null)", "error 94 Invalid use of Null: 'Join'", _
    "Join(Array(1, 2))", "String 1 2", _
    "Filter(Null, ""a"")", "error 13 Type mismatch: 'Filter'", _
    "Filter(Array(""a""), Null)", "error 94 Invalid use of Null: 'Filter'", _
    "Filter(Array(""a""), ""a"", Null)", "error 94 Invalid use of Null: 'Filter'", _
    "Split(""a"", Null)", "error 94 Invalid use of Null: 'Split'", _
    "InStr(1, ""abc"", ""b"", Null)", "error 94 Invalid use of Null: 'InStr'", _
    "InStr(""abc"", ""b"", 1)", "error 13 Type mismatch: 'InStr'", _
    "Space(2147483648)", "error 6 Overflow: 'Space'", _
    "Space(2.5)", "String   ", _
    "String(Empty, ""a"")", "String ", _
    "Mid(""abc"", 2, Empty)", "String ", _
    "Replace(""abc"", ""b"", ""x"", Empty)", "error 5 Invalid procedure call or argument: 'Replace'", _
    "CStr(Empty)", "String ", _
    "CStr(Null)", "error 94 Invalid use of Null: 'CStr'", _
    "CStr(Array(1))", "error 13 Type mismatch: 'CStr'", _
    "LCase()", "error 450 Wrong number of arguments or invalid property assignment: 'LCase'", _
    "Len(""a"", ""b"")", "error 450 Wrong number of arguments or invalid property assignment: 'Len'")

' Dates: the parts of a date pass Null through; DateSerial and TimeSerial take Integers, and a part
' past its range carries into the next.
CheckRows Array( _
    "TypeName(Date) & TypeName(Now) & TypeName(Time) & TypeName(Timer)", "String DateDateDateSingle", _
    "Day(Null)", "Null ", _
    "Month(Null)", "Null ", _
    "Year(Null)", "Null ", _
    "Hour(Null)", "Null ", _
    "Minute(Null)", "Null ", _
    "Second(Null)", "Null ", _
    "Day(Empty)", "Integer 30", _
    "Day(""x"")", "error 13 Type mismatch: 'Day'", _
    "Weekday(#1/1/2000#, Null)", "error 94 Invalid use of Null: 'Weekday'", _
    "DateValue(Null)", "Null ", _
    "DateValue(""x"")", "error 13 Type mismatch: 'DateValue'", _
    "TimeValue(Null)", "Null ", _
    "TimeValue(""x"")", "error 13 Type mismatch: 'TimeValue'", _
    "DateAdd(""d"", 1, Null)", "Null ", _
    "DateAdd(Null, 1, #1/1/2000#)", "error 94 Invalid use of Null: 'DateAdd'", _
    "DateAdd(""d"", Null, #1/1/2000#)", "error 94 Invalid use of Null: 'DateAdd'", _
    "DateAdd(""x"", 1, #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DateAdd'", _
    "DateAdd(""d"", 1, ""x"")", "error 13 Type mismatch: 'DateAdd'", _
    "DateAdd(""yyyy"", 10000, #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DateAdd'", _
    "DateDiff(""d"", Null, #1/1/2000#)", "Null ", _
    "DateDiff(""d"", #1/1/2000#, Null)", "Null ", _
    "DateDiff(Null, #1/1/2000#, #1/1/2000#)", "error 94 Invalid use of Null: 'DateDiff'", _
    "DateDiff(""x"", #1/1/2000#, #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DateDiff'", _
    "DateDiff(""d"", #1/1/2000#, #1/2/2000#, Null)", "error 94 Invalid use of Null: 'DateDiff'", _
    "DatePart(""d"", Null)", "Null ", _
    "DatePart(Null, #1/1/2000#)", "error 94 Invalid use of Null: 'DatePart'", _
    "DatePart(""x"", #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DatePart'", _
    "FormatDateTime(Null)", "error 94 Invalid use of Null: 'FormatDateTime'", _
    "FormatDateTime(#1/1/2000#, Null)", "error 94 Invalid use of Null: 'FormatDateTime'", _
    "FormatDateTime(""x"")", "error 13 Type mismatch: 'FormatDateTime'", _
    "MonthName(Null)", "error 94 Invalid use of Null: 'MonthName'", _
    "MonthName(1, Null)", "error 94 Invalid use of Null: 'MonthName'", _
    "MonthName(0)", "error 5 Invalid procedure call or argument: 'MonthName'", _
    "MonthName(13)", "error 5 Invalid procedure call or argument: 'MonthName'", _
    "MonthName(Empty)", "error 5 Invalid procedure call or argument: 'MonthName'", _
    "MonthName(""x"")", "error 13 Type mismatch: 'MonthName'", _
    "MonthName(12.5)", "String December", _
    "MonthName(1E+10)", "error 6 Overflow: 'MonthName'", _
    "WeekdayName(Null)", "error 94 Invalid use of Null: 'WeekdayName'", _
    "WeekdayName(1, Null)", "error 94 Invalid use of Null: 'WeekdayName'", _
    "WeekdayName(1, False, Null)", "error 94 Invalid use of Null: 'WeekdayName'", _
    "WeekdayName(0)", "error 5 Invalid procedure call or argument: 'WeekdayName'", _
    "WeekdayName(1, False, 8)", "error 5 Invalid procedure call or argument: 'WeekdayName'", _
    "DateSerial(Null, 1, 1)", "error 94 Invalid use of Null: 'DateSerial'", _
    "DateSerial(2000, Null, 1)", "error 94 Invalid use of Null: 'DateSerial'", _
    "DateSerial(Empty, Empty, Empty)", "Date 11/30/1999", _
    "DateSerial(""2000"", ""1"", ""1"")", "Date 1/1/2000", _
    "DateSerial(2000, 1.5, 2.5)", "Date 2/2/2000", _
    "DateSerial(2000, 13, 1)", "Date 1/1/2001", _
    "DateSerial(2000, 1, 32767)", "Date 9/16/2089", _
    "DateSerial(2000, 1, 32768)", "error 6 Overflow: 'DateSerial'", _
    "DateSerial(2000, -32769, 1)", "error 6 Overflow: 'DateSerial'", _
    "DateSerial(40000, 1, 1)", "error 6 Overflow: 'DateSerial'", _
    "DateSerial(10000, 1, 1)", "error 5 Invalid procedure call or argument: 'DateSerial'", _
    "DateSerial(-10, 1, 1)", "error 5 Invalid procedure call or argument: 'DateSerial'", _
    "TimeSerial(Null, 0, 0)", "error 94 Invalid use of Null: 'TimeSerial'", _
    "TimeSerial(0, 0, Null)", "error 94 Invalid use of Null: 'TimeSerial'", _
    "TimeSerial(Empty, Empty, Empty)", "Date 12:00:00 AM", _
    "TimeSerial(0, 0, 32767)", "Date 9:06:07 AM", _
    "TimeSerial(0, 0, 32768)", "error 6 Overflow: 'TimeSerial'", _
    "TimeSerial(32768, 0, 0)", "error 6 Overflow: 'TimeSerial'", _
    "TimeSerial(25, 0, 0)", "Date 12/31/1899 1:00:00 AM", _
    "TimeSerial(32767, 0, 0)", "Date 9/26/1903 7:00:00 AM", _
    "DateSerial(2000, 1)", "error 450 Wrong number of arguments or invalid property assignment: 'DateSerial'")

' Types, formats, colours and objects.
CheckRows Array( _
    "IsArray(Null)", "Boolean False", _
    "IsDate(Null)", "Boolean False", _
    "IsDate(Empty)", "Boolean False", _
    "IsDate(1)", "Boolean False", _
    "IsEmpty(Null)", "Boolean False", _
    "IsNull(Empty)", "Boolean False", _
    "IsObject(Nothing)", "Boolean True", _
    "TypeName(Null) & TypeName(Empty) & TypeName(Nothing)", "String NullEmptyNothing", _
    "VarType(Null)", "Integer 1", _
    "VarType(Array())", "Integer 8204", _
    "VarType(Nothing)", "Integer 9", _
    "FormatNumber(Empty)", "String 0.00", _
    "FormatNumber(""x"")", "error 13 Type mismatch: 'FormatNumber'", _
    "FormatNumber(1, Null)", "error 94 Invalid use of Null: 'FormatNumber'", _
    "FormatPercent(Null)", "error 94 Invalid use of Null: 'FormatPercent'", _
    "FormatCurrency(Null)", "error 94 Invalid use of Null: 'FormatCurrency'", _
    "FormatCurrency(""x"")", "error 13 Type mismatch: 'FormatCurrency'", _
    "CreateObject(Null)", "error 94 Invalid use of Null: 'CreateObject'", _
    "Eval(Null)", "error 94 Invalid use of Null: 'Eval'", _
    "RGB(Null, 0, 0)", "error 94 Invalid use of Null: 'RGB'", _
    "RGB(256, 0, 0)", "Long 255", _
    "RGB(-1, 0, 0)", "error 5 Invalid procedure call or argument: 'RGB'", _
    "RGB(""x"", 0, 0)", "error 13 Type mismatch: 'RGB'", _
    "RGB(1, 2)", "error 450 Wrong number of arguments or invalid property assignment: 'RGB'", _
    "ScriptEngine(1)", "error 450 Wrong number of arguments or invalid property assignment: 'ScriptEngine'", _
    "CInt(withDefault)", "Integer 42", _
    "CInt(plain)", "error 438 Object doesn't support this property or method: 'CInt'")

' The types of literals: hexadecimal and octal numbers of up to 16 bits without & are Integers;
' any other is taken as 32 bits, an Integer when that value fits one (with & too), else a Long.
' Decimal ones take the smallest of Integer, Long and Double.
CheckRows Array( _
    "TypeName(&h10&) & "" "" & &h10&", "String Integer 16", _
    "TypeName(&hffF&) & "" "" & &hffF&", "String Integer 4095", _
    "TypeName(&hffFFffFF&) & "" "" & &hffFFffFF&", "String Integer -1", _
    "TypeName(&hffFFffFE&) & "" "" & &hffFFffFE&", "String Integer -2", _
    "TypeName(&h7FFF&) & "" "" & &h7FFF&", "String Integer 32767", _
    "TypeName(&h8000&) & "" "" & &h8000&", "String Long 32768", _
    "TypeName(&hFFFF8000&) & "" "" & &hFFFF8000&", "String Integer -32768", _
    "TypeName(&hFFFF7FFF&) & "" "" & &hFFFF7FFF&", "String Long -32769", _
    "TypeName(&h10000&) & "" "" & &h10000&", "String Long 65536", _
    "TypeName(&o20&) & "" "" & &o20&", "String Integer 16", _
    "TypeName(&hFFFF) & "" "" & &hFFFF", "String Integer -1", _
    "TypeName(&hFFFF&) & "" "" & &hFFFF&", "String Long 65535", _
    "TypeName(&h8000) & "" "" & &h8000", "String Integer -32768", _
    "TypeName(&h10000) & "" "" & &h10000", "String Long 65536", _
    "TypeName(&hFFFFFFFF) & "" "" & &hFFFFFFFF", "String Integer -1", _
    "TypeName(&o177777) & "" "" & &o177777", "String Integer -1", _
    "TypeName(&17) & "" "" & &17", "String Integer 15", _
    "TypeName(32767) & "" "" & TypeName(32768) & "" "" & TypeName(2147483648)", "String Integer Long Double", _
    "TypeName(0) & "" "" & TypeName(1) & "" "" & TypeName(2147483647)", "String Integer Integer Long", _
    "TypeName(1E2) & "" "" & TypeName(.5)", "String Double Double", _
    "-&h8000", "Long 32768", _
    "&h100000000", "error 1031 Invalid number")

' Arguments left out: an optional one takes its default, one the function needs is invalid.
CheckRows Array( _
    "Replace(""abcb"", ""b"", ""x"", , 1)", "String axcb", "WeekdayName(1, , 2)", "String Monday", _
    "InStrRev(""abcb"", ""b"", , 1)", "Long 4", "Split(""a b"", , 1)", "array 0 a b", "MonthName(1, )", "String January", _
    "String(, ""a"")", "error 5 Invalid procedure call or argument: 'String'", "String(2, )", "error 5 Invalid procedure call or argument: 'String'", _
    "RGB(1, , 3)", "error 5 Invalid procedure call or argument: 'RGB'", "DateSerial(2000, , 1)", "error 5 Invalid procedure call or argument: 'DateSerial'", _
    "TimeSerial(, 1, 1)", "error 5 Invalid procedure call or argument: 'TimeSerial'", "DateAdd(""d"", , #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DateAdd'", _
    "DateDiff(""d"", , #1/1/2000#)", "error 5 Invalid procedure call or argument: 'DateDiff'", "DatePart(""d"", )", "error 5 Invalid procedure call or argument: 'DatePart'", _
    "MonthName(, True)", "error 5 Invalid procedure call or argument: 'MonthName'", "Weekday(, 1)", "error 5 Invalid procedure call or argument: 'Weekday'", _
    "Year(, )", "error 450 Wrong number of arguments or invalid property assignment: 'Year'")

' The rest of the library at the edges: Empty reads as 0, "" or the date 0 (12/30/1899, a
' Saturday); a text that is no number is a Type mismatch; a character code past its range, a
' comparison mode past 2 and the logarithm of no positive number are invalid.
CheckRows Array( _
    "Cos(Empty)", "Double 1", "Sin(""0"")", "Double 0", "Tan(Empty)", "Double 0", "Exp(Empty)", "Double 1", _
    "Cos(""x"")", "error 13 Type mismatch: 'Cos'", "Sin(""x"")", "error 13 Type mismatch: 'Sin'", _
    "Tan(""x"")", "error 13 Type mismatch: 'Tan'", "Exp(""x"")", "error 13 Type mismatch: 'Exp'", _
    "Log(-1)", "error 5 Invalid procedure call or argument: 'Log'", "Sqr(Empty)", "Double 0", _
    "Int(Empty)", "Integer 0", "Fix(Empty)", "Integer 0", "Int(-2.5)", "Double -3", "Fix(-2.5)", "Double -2", _
    "Oct(Empty)", "String 0", "Oct(8)", "String 10", "Oct(""x"")", "error 13 Type mismatch: 'Oct'", _
    "Hex("""")", "error 13 Type mismatch: 'Hex'", "Hex(-2147483648)", "String 80000000", _
    "Chr(256)", "error 5 Invalid procedure call or argument: 'Chr'", "ChrB(256)", "error 5 Invalid procedure call or argument: 'ChrB'", _
    "AscB("""")", "error 5 Invalid procedure call or argument: 'AscB'", "Asc("""")", "error 5 Invalid procedure call or argument: 'Asc'", _
    "StrComp(""a"", ""b"", 3)", "error 5 Invalid procedure call or argument: 'StrComp'", _
    "InStr(1, ""abc"", ""b"", 3)", "error 5 Invalid procedure call or argument: 'InStr'", _
    "LTrim(Empty)", "String ", "RTrim(12)", "String 12", "Trim("" a "")", "String a", "LCase(123)", "String 123", _
    "Space(Empty)", "String ", "StrReverse(Empty)", "String ", "Mid(Empty, 1)", "String ", "Right(Empty, 1)", "String ", _
    "String(3, ""abc"")", "String aaa", "Replace(""abc"", """", ""x"")", "String abc", "Replace("""", ""a"", ""b"")", "String ", _
    "Filter(Array(""ab"", ""c""), ""a"", False)", "array 0 c", "Filter(Array(), ""a"")", "array -1 ", _
    "Join(Array(), "","")", "String ", _
    "Year(Empty)", "Integer 1899", "Month(Empty)", "Integer 12", "Hour(Empty)", "Integer 0", "Weekday(Empty)", "Integer 7", _
    "Hour(1.75)", "Integer 18", "Minute(""x"")", "error 13 Type mismatch: 'Minute'", "Month(""x"")", "error 13 Type mismatch: 'Month'", _
    "Second(""x"")", "error 13 Type mismatch: 'Second'", "Year(""x"")", "error 13 Type mismatch: 'Year'", _
    "WeekdayName(7)", "String Saturday", "WeekdayName(8)", "error 5 Invalid procedure call or argument: 'WeekdayName'", _
    "MonthName(1, True)", "String Jan", "DateSerial(2000, 2, 30)", "Date 3/1/2000", "DateSerial(99, 1, 1)", "Date 1/1/1999", _
    "DateAdd(""m"", 1, #1/31/2000#)", "Date 2/29/2000", "DateDiff(""yyyy"", #12/31/1999#, #1/1/2000#)", "Long 1", _
    "DateDiff(""s"", #1/1/1900#, #1/1/2000#)", "error 6 Overflow: 'DateDiff'", _
    "DatePart(""q"", #5/1/2000#)", "Integer 2", _
    "FormatPercent(0.5)", "String 50.00%", "FormatPercent(""x"")", "error 13 Type mismatch: 'FormatPercent'", _
    "FormatCurrency(1, -2)", "error 5 Invalid procedure call or argument: 'FormatCurrency'", _
    "GetRef(""noSuchProcedure"")", "error 5 Invalid procedure call or argument: 'GetRef'", _
    "CreateObject(""No.Such.Class"")", "error 429 ActiveX component can't create object: 'No.Such.Class'", _
    "CDbl(Null)", "error 94 Invalid use of Null: 'CDbl'", "CByte(Null)", "error 94 Invalid use of Null: 'CByte'", _
    "Int(Null)", "Null ", "Mid(""abc"", 2, )", "String bc", _
    "ScriptEngineMajorVersion(1)", "error 450 Wrong number of arguments or invalid property assignment: 'ScriptEngineMajorVersion'")

' IsNumeric never fails: an object is judged by its default value, one without any is no number.
CheckRows Array( _
    "IsNumeric(withDefault)", "Boolean True", "IsNumeric(plain)", "Boolean False", _
    "IsNumeric(object)", "Boolean False", "IsNumeric(Nothing)", "Boolean False", "IsNumeric(Null)", "Boolean False", _
    "IsNumeric(Empty)", "Boolean True", "IsNumeric("""")", "Boolean False", "IsNumeric("" 1 "")", "Boolean True")

MsgBox "builtin edges: " & passed & " passed, " & failed & " failed"
