# Two commands: `make run` plays the show, `make test` runs every test.
# Both install what is missing from Debian's packages first.  `make web`
# builds the show as a web page into build/web.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
# What the programs and the show's data need.
RUN_PACKAGES  := cmake g++ make pkg-config libsdl2-dev libxmp-dev libpng-dev libfreetype-dev fonts-dejavu-core \
                 libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libxxhash-dev
# What the tests and the benchmarks need besides.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev python3
PROGRAMS := thekrova falgor dovove thekrova-record show_data

.PHONY: run test build programs deps test-deps install clean check-sanitize fuzz fuzz-deps web web-deps
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-14-dev
# The web page's share: emscripten, Chromium for the browser tests, and
# dpkg-dev to unpack libxmp's source package.
WEB_PACKAGES := emscripten chromium dpkg-dev
WEB_DEPS     := $(BUILD)/web-deps
# emcc's JavaScript optimizer needs Debian's acorn, which a node from
# elsewhere does not look for.
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))


# Installs the Debian packages named in $(1) that are missing.  Without
# apt-get it names them and goes on with what is there.
define install_packages
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if ! command -v apt-get >/dev/null 2>&1; then \
	    echo "apt-get is not here: install these packages (or your system's equivalents):$$missing"; \
	  else \
	    echo "Installing:$$missing"; \
	    if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	    $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  fi; \
	fi
endef

# Debian's packages, then libxmp's source package at the version the
# native build links (the web page's music is mixed by the same code, so
# the steps that wait for it start at the same frames), then the npm
# packages the browser tests drive Chromium with.
web-deps: deps
	@missing=""; for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@source=$$(dpkg-query -W -f='$${source:Package}=$${source:Version}' libxmp-dev); \
	if [ "$$(cat $(WEB_DEPS)/libxmp.version 2>/dev/null)" != "$$source" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  if ! apt-get source --print-uris -qq "$$source" >/dev/null 2>&1; then \
	    echo "Adding Debian's source packages to apt's sources"; \
	    if [ -f /etc/apt/sources.list.d/debian.sources ]; then \
	      sed 's/^Types: .*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
	        | $$sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null; \
	    else \
	      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $$sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null; \
	    fi; \
	    $$sudo apt-get update -qq; \
	  fi; \
	  rm -rf $(WEB_DEPS) && mkdir -p $(WEB_DEPS) && \
	  (cd $(WEB_DEPS) && apt-get source -qq "$$source" 2>&1 | grep -v '^W: Download is performed unsandboxed') && \
	  echo "$$source" > $(WEB_DEPS)/libxmp.version; \
	fi
	@mkdir -p $(BUILD)/npm; \
	if ! cmp -s tests/web/package-lock.json $(BUILD)/npm/package-lock.json || [ ! -d $(BUILD)/npm/node_modules ]; then \
	  cp tests/web/package.json tests/web/package-lock.json $(BUILD)/npm/ && \
	  (cd $(BUILD)/npm && npm ci --no-audit --no-fund --loglevel=error); \
	fi

# The engine in WebAssembly, the page and the show's data (made by the
# native showgen) in build/web.
web: web-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target show_data
	emcmake cmake -S web -B $(BUILD)/web-build -DCMAKE_BUILD_TYPE=Release \
	  -DLIBXMP_SOURCE_DIR=$$(ls -d $(abspath $(WEB_DEPS))/libxmp-*/ | head -1) \
	  -DSHOW_DIR=$(abspath $(BUILD))/show -DWEB_DIR=$(abspath $(BUILD))/web
	cmake --build $(BUILD)/web-build -j $(JOBS)
	@echo "The page is in $(BUILD)/web: serve it with python3 -m http.server -b 127.0.0.1 -d $(BUILD)/web 8000"


deps:
	$(call install_packages,$(RUN_PACKAGES))

test-deps: deps
	$(call install_packages,$(TEST_PACKAGES))

# Only the programs and the show's data: the first picture comes sooner.
programs: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

build: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTHEKROVA_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The web page first: the browser tests are registered when emscripten and
# Chromium are there, and they play build/web.
test: test-deps web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTHEKROVA_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: programs
	@cd $(BUILD)/show 2>/dev/null && [ -f THEKROVA.ZOL ] && [ -f VUZUROZA.VI ] || { \
	  echo "The show's data are missing: $(BUILD)/show needs THEKROVA.ZOL and VUZUROZA.VI."; exit 1; }
	cd $(BUILD)/show && ../bin/thekrova

# Everything, tools included, under the address and undefined-behaviour
# checkers: it must make the same show and record the same frames.
check-sanitize: programs
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHEKROVA_SANITIZE=ON -DTHEKROVA_TESTS=OFF
	cmake --build $(BUILD)/sanitize -j $(JOBS) --target $(PROGRAMS) showgen
	sh tools/check/sanitized_show.sh $(BUILD) $(BUILD)/sanitize

fuzz-deps: deps
	$(call install_packages,$(FUZZ_PACKAGES))

# Every reader fuzzed for FUZZ_SECONDS each; findings under $(BUILD)/fuzz/findings.
fuzz: fuzz-deps programs
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHEKROVA_FUZZ=ON -DTHEKROVA_TESTS=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_pcx fuzz_maps fuzz_archive fuzz_3ds fuzz_info fuzz_options fuzz_xm
	sh tools/check/fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS) $(BUILD)/show/files

install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
