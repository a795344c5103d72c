# Two commands: `make run` plays the show, `make test` runs every test.
# Both install what is missing from Debian's packages first.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
# What the programs and the show's data need.
RUN_PACKAGES  := cmake g++ make pkg-config libsdl2-dev libxmp-dev libpng-dev libfreetype-dev fonts-dejavu-core \
                 libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
# What the tests and the benchmarks need besides.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev python3
PROGRAMS := thekrova falgor dovove thekrova-record show_data

.PHONY: run test build programs deps test-deps install clean check-sanitize fuzz fuzz-deps
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-14-dev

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

test: build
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
