// The name table of the Numora token and node types.
#include "tokentypes.h"

#include <array>
#include <string>

namespace numora {
namespace {

struct NamedType {
  int32 type;
  const char* name;
};

// The types that have a name; quoted names are keywords, and these texts appear in parser errors
// such as expecting "end". Each number must be below kNumTokenTypes, because the constructor
// indexes names with it unchecked.
constexpr NamedType kNamed[] = {
    {1, "EOF"},
    {3, "NULL_TREE_LOOKAHEAD"},
    {4, "STATEMENT_LIST"},
    {5, "EXPR_LIST"},
    {6, "MATRIX"},
    {7, "MATRIX_ROW"},
    {8, "COMMAND"},
    {9, "FUNCTION_1_1"},
    {10, "FUNCTION_1_N"},
    {11, "FUNCTION_N_1"},
    {12, "FUNCTION_N_N"},
    {13, "OPERATOR"},
    {14, "ASSIGN"},
    {15, "\"for\""},
    {16, "\"if\""},
    {17, "\"switch\""},
    {18, "\"while\""},
    {19, "\"try\""},
    {20, "RANGE"},
    {21, "IDENTIFIER"},
    {22, "CONSTANT"},
    {23, "UDFUNC_1_1"},
    {24, "UDFUNC_1_N"},
    {25, "UDFUNC_N_1"},
    {26, "UDFUNC_N_N"},
    {27, "UDFUNC_0_0"},
    {28, "UDFUNC_0_1"},
    {29, "UDFUNC_0_N"},
    {30, "UDFUNC_1_0"},
    {31, "UDFUNC_N_0"},
    {32, "FUNCTION_0_1"},
    {33, "FUNCTION_0_N"},
    {1024, "IDENTIFIER_LIST"},
    {1046, "OR"},
    {1047, "AND"},
    {1048, "EOR"},
    {1049, "EAND"},
    {1050, "LESS"},
    {1051, "LEQ"},
    {1052, "GREATER"},
    {1053, "GEQ"},
    {1054, "EQUALS"},
    {1055, "NEQ"},
    {1056, "COLON"},
    {1057, "PLUS"},
    {1058, "MULT"},
    {1059, "DIV"},
    {1060, "EMULT"},
    {1061, "EDIV"},
    {1062, "LEFTDIV"},
    {1063, "ELEFTDIV"},
    {1064, "TRANS"},
    {1065, "EPOWER"},
    {1066, "CONJTRANS"},
    {1067, "POWER"},
    {1068, "NOT"},
    {1069, "MINUS"},
    {1070, "SEMICOLON"},
    {1071, "COMMA"},
    {1072, "NEWLINE"},
    {1073, "\"function\""},
    {1074, "LBRACKET"},
    {1075, "RBRACKET"},
    {1076, "LPAREN"},
    {1077, "RPAREN"},
    {1078, "\"end\""},
    {1079, "\"elseif\""},
    {1080, "\"else\""},
    {1081, "\"case\""},
    {1082, "\"otherwise\""},
    {1083, "\"break\""},
    {1084, "\"catch\""},
    {1085, "\"continue\""},
    {1086, "\"return\""},
    {1087, "STRING"},
    {1088, "NUMBER"},
    {1089, "ALPHA"},
    {1090, "DIGIT"},
    {1091, "INT"},
    {1092, "DOT"},
    {1093, "USCORE"},
    {1094, "COMMENT"},
    {1095, "WSPACE"},
    {1096, "LF"},
    {1097, "CR"},
    {1098, "EXPONENT"},
    {1099, "MANTISSA"},
    {1100, "INTDOT"},
    {1101, "REAL"},
    {1102, "ELLIPSIS"},
    {1103, "BLASTOUT"},
};

// Built once at load time: the texts of the numbered names, and the table of pointers that
// the runtime indexes by type.
struct NameTable {
  // Owns the "<n>" texts that names points into; a std::array never reallocates, so those pointers
  // stay valid.
  std::array<std::string, kNumTokenTypes> numbered;
  std::array<const char*, kNumTokenTypes> names;

  // Each type first gets its number in angle brackets, so type 2, which has no entry, reads "<2>";
  // listed types then overwrite theirs.
  NameTable() {
    for (int32 t = 0; t < kNumTokenTypes; ++t) {
      numbered[t] = "<" + std::to_string(t) + ">";
      names[t] = numbered[t].c_str();
    }
    for (const NamedType& n : kNamed) names[n.type] = n.name;
  }
};

// A function-local static, built on its first call and kept for the rest of the program.
const NameTable& Names() {
  static const NameTable table;
  return table;
}

}  // namespace

// Set while this file's statics are initialised, by calling Names(); index it with a type value
// below kNumTokenTypes.
const char* const* const NumoraTokenNames = Names().names.data();

}  // namespace numora
