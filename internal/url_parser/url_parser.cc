#include "internal/url_parser/url_parser.h"
