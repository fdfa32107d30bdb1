<?xml version="1.0" encoding="UTF-8"?>
<game>
  <level src="hard-01.xml" theme="ember"/>
  <level src="hard-02.xml" theme="frost"/>
  <level src="hard-03.xml" theme="frost"/>
  <level src="hard-04.xml" theme="ember"/>
  <level src="hard-05.xml" theme="ember"/>
  <level src="hard-06.xml" theme="ember"/>
  <level src="hard-07.xml" theme="frost"/>
</game>
