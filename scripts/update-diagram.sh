#!/usr/bin/env bash
# Writes the include diagram of docs/architecture.md anew from the code
# (the test_architecture_diagram test says when it is needed).
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'PY'
import subprocess
diagram = subprocess.run(["python3", "scripts/check-includes.py", "--diagram", "."],
                         check=True, capture_output=True, text=True).stdout
path = "docs/architecture.md"
text = open(path, encoding="utf-8").read()
start = text.index("```mermaid\n") + len("```mermaid\n")
end = text.index("```\n", start)
open(path, "w", encoding="utf-8").write(text[:start] + diagram + text[end:])
PY
